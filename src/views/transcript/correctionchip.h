#pragma once
// One correction rule of the shown transcript as a small green capsule: the
// search text struck through, an arrow, the replacement, and a button that
// asks to remove the rule. The rule's texts are shown as they are. GUI thread.

#include "corrections.h"

#include <QWidget>

class QLabel;
class QToolButton;

class CorrectionChip final : public QWidget {
    Q_OBJECT
public:
    explicit CorrectionChip(const Correction& rule, QWidget* parent = nullptr);

    QUuid ruleId() const { return rule_.id; }
    QToolButton* removeButton() const { return remove_; }

signals:
    void removeRequested(const QUuid& ruleId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void updateLook();

    Correction rule_;
    QLabel* from_;
    QLabel* arrow_;
    QLabel* to_;
    QToolButton* remove_;
};
