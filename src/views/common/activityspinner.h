#pragma once
// A small indeterminate spinner: twelve spokes that fade around the circle,
// turning while the widget is visible. GUI thread only.

#include <QTimer>
#include <QWidget>

class ActivitySpinner : public QWidget {
    Q_OBJECT
public:
    explicit ActivitySpinner(int diameter = 16, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool isSpinning() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    int step_ = 0;
    QTimer timer_;
};
