#pragma once
// The recording sheet's input meter: a rounded track across the width (at
// most kMaximumWidth) and a bar over it as wide as the level, red while a
// recording runs and in the accent colour otherwise. GUI thread only.

#include <QWidget>

class LevelMeter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 16;
    static constexpr int kMaximumWidth = 320;
    static constexpr qreal kCornerRadius = 6;

    explicit LevelMeter(QWidget* parent = nullptr);

    // The level 0...1 (outside values are clamped, a value that is no number
    // counts as 0) and whether a recording runs.
    void setLevel(float level, bool recording);
    float level() const { return level_; }
    bool recording() const { return recording_; }

    // The bar's width in a meter this wide.
    static qreal barWidth(qreal meterWidth, float level);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float level_ = 0;
    bool recording_ = false;
};
