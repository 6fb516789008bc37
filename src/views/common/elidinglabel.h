#pragma once
// One line of plain text shortened with an ellipsis (at the end or in the
// middle) to the width it is given; line breaks show as blanks. It never asks
// for more than a little width, so that a layout may shrink it. text(), the
// accessible name and the tool tip keep the whole text; the tool tip shows it
// as it is, also when it looks like markup. Drawn in a tone of the style, in
// the widget's own font. GUI thread only.

#include "style.h"

#include <QString>
#include <QWidget>

class ElidingLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidingLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    // The text as painted at the current width.
    QString shownText() const;
    void setTone(Style::Tone tone);
    Style::Tone tone() const { return tone_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString oneLine() const;

    QString text_;
    Qt::TextElideMode mode_;
    Style::Tone tone_ = Style::Tone::Primary;
};
