#pragma once
// A symbol followed by a plain text, both in one tone, the symbol as high as
// the text's line. GUI thread only.

#include "style.h"

#include <QString>
#include <QWidget>

class QLabel;
class SymbolLabel;

class SymbolText : public QWidget {
    Q_OBJECT
public:
    SymbolText(const QString& symbol, Style::TextRole role, Style::Tone tone, QWidget* parent = nullptr,
               bool bold = false);
    // Also the accessible name.
    void setText(const QString& text);
    QString text() const;
    void setSymbol(const QString& symbol);
    void setTone(Style::Tone tone);
    QLabel* label() const { return label_; }

private:
    SymbolLabel* symbol_;
    QLabel* label_;
};
