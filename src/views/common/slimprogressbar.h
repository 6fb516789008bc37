#pragma once
// A determinate progress bar drawn as a thin rounded track in the accent
// colour; values 0..1000. GUI thread only.

#include <QProgressBar>

class SlimProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit SlimProgressBar(int thickness, QWidget* parent = nullptr);
    // 0..1; anything else (not finite, out of range) is limited to it.
    void setFraction(double fraction);
    double fraction() const { return value() / 1000.0; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int thickness_;
};
