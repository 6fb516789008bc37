#pragma once
// A rounded rectangle filled with the secondary tone at 8 % opacity: the
// backdrop of the setup card's settings, the model list, the key fields and
// the correction sheet's previews. GUI thread only.

#include <QWidget>

class TintedPanel : public QWidget {
    Q_OBJECT
public:
    explicit TintedPanel(double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
};
