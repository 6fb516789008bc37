#pragma once
// A rounded rectangle filled with the secondary tone, at 8 % opacity unless
// asked otherwise: the backdrop of the setup card's settings, the model list,
// the key fields, the correction sheet's previews and (at 12 %) the help's
// tips. GUI thread only.

#include <QWidget>

class TintedPanel : public QWidget {
    Q_OBJECT
public:
    explicit TintedPanel(double radius, QWidget* parent = nullptr, float opacity = 0.08f);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    float opacity_;
};
