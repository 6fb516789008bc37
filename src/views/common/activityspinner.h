#pragma once
// The small indeterminate spinner of every view: twelve spokes in the
// secondary tone that fade behind the brightest one, which goes round once a
// second. As a widget it turns while it is visible (on the frame clock of the
// animated pictures); painted pictures draw the same spinner with paint().
// GUI thread only.

#include "animatedwidget.h"

#include <QColor>
#include <QRectF>

class QPainter;

class ActivitySpinner : public AnimatedWidget {
    Q_OBJECT
public:
    explicit ActivitySpinner(int diameter = 16, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The spinner at animation time `phase` (seconds) in the square `box`.
    static void paint(QPainter& painter, const QRectF& box, double phase, const QColor& colour);
    // The spoke drawn brightest at that time, 0..11 clockwise from the top.
    static int leadingSpoke(double phase);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int diameter_;
};
