#pragma once
// The clock of the animated pictures. GUI thread only.

#include <QObject>

class QTimer;

// Ticks about thirty times a second while started and hands out the animation
// time: seconds since 1 January 2001 00:00:00 UTC, so the same moment gives the
// same picture in every widget. Thirty frames keep the slow waves and dots
// smooth while the picture costs the machine little next to the recognizer,
// which wants every processor.
class FrameClock : public QObject {
    Q_OBJECT
public:
    static constexpr int kFrameIntervalMs = 33;

    explicit FrameClock(QObject* parent = nullptr);

    static double now();

    void start();
    void stop();
    bool isRunning() const;
    // Starts or stops the clock; starting hands out the current time through
    // `tick` at once, so that the picture is up to date before the first frame.
    // Widgets call it with "animated and visible".
    void setRunning(bool running);

signals:
    void tick(double phase);

private:
    QTimer* timer_;
};
