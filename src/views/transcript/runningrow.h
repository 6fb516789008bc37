#pragma once
// The running look of a result-view action: a small spinner and a caption in
// the secondary colour, 6 points apart and centred vertically, optionally
// followed by a trailing control (a cancel icon). The row, the spinner and the
// caption all carry the caption as their accessible name. GUI thread.

#include <QWidget>

class ActivitySpinner;
class QLabel;

class RunningRow : public QWidget {
    Q_OBJECT
public:
    explicit RunningRow(QWidget* parent = nullptr);

    void setText(const QString& text);
    // Places widget after the caption.
    void addTrailing(QWidget* widget);

    QLabel* label() const { return label_; }

private:
    ActivitySpinner* spinner_ = nullptr;
    QLabel* label_ = nullptr;
};
