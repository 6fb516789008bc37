#pragma once
// A one-line label that shortens its text with an ellipsis when it does not
// fit (in the middle or at the end), and never asks for more than a little
// width, so that the layout may shrink it. The text is always plain; text()
// and the accessible name keep the whole of it. GUI thread.

#include <QLabel>

class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    // The text as painted at the current width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode;
};
