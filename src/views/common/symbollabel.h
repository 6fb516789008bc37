#pragma once
// A bundled symbol in a tone, redrawn when the palette or the screen changes.
// GUI thread only.

#include "style.h"

#include <QLabel>
#include <QString>

class SymbolLabel : public QLabel {
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, int size, Style::Tone tone, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    QString symbol() const { return symbol_; }
    void setTone(Style::Tone tone);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();
    QString symbol_;
    int size_;
    Style::Tone tone_;
};
