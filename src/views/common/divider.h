#pragma once
// A horizontal hairline between sections, in the divider tone. GUI thread only.

#include <QWidget>

class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
