#include "symbollabel.h"

#include "symbols.h"

#include <QApplication>
#include <QEvent>

SymbolLabel::SymbolLabel(const QString& symbol, int size, Style::Tone tone, QWidget* parent)
    : QLabel(parent)
    , symbol_(symbol)
    , size_(size)
    , tone_(tone)
{
    setFixedSize(size, size);
    setAlignment(Qt::AlignCenter);
    render();
}

void SymbolLabel::setSymbol(const QString& symbol)
{
    if (symbol_ == symbol)
        return;
    symbol_ = symbol;
    render();
}

void SymbolLabel::setTone(Style::Tone tone)
{
    if (tone_ == tone)
        return;
    tone_ = tone;
    render();
}

void SymbolLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        render();
}

void SymbolLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    render();
}

void SymbolLabel::render()
{
    setPixmap(Symbols::pixmap(symbol_, QSize(size_, size_), Style::colour(tone_, QApplication::palette(this)),
                              devicePixelRatioF()));
}
