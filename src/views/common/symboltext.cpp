#include "symboltext.h"

#include "symbollabel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>

SymbolText::SymbolText(const QString& symbol, Style::TextRole role, Style::Tone tone, QWidget* parent, bool bold)
    : QWidget(parent)
{
    const QFont f = Style::font(role, bold);
    const int iconSize = qRound(QFontMetricsF(f).height() * 1.05);
    auto* layout = Style::row(6);
    symbol_ = new SymbolLabel(symbol, iconSize, tone, this);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(f);
    Style::applyTone(label_, tone);
    layout->addWidget(symbol_, 0, Qt::AlignVCenter);
    layout->addWidget(label_, 1, Qt::AlignVCenter);
    setLayout(layout);
}

void SymbolText::setText(const QString& text)
{
    label_->setText(text);
    setAccessibleName(text);
}

QString SymbolText::text() const
{
    return label_->text();
}

void SymbolText::setSymbol(const QString& symbol)
{
    symbol_->setSymbol(symbol);
}

void SymbolText::setTone(Style::Tone tone)
{
    symbol_->setTone(tone);
    Style::applyTone(label_, tone);
}
