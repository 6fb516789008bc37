#pragma once
// The one look of every view: the text roles (title, headline, caption ...)
// scaled from the application font, and the tones (secondary text, accent,
// orange, green, hairlines, the correction mark) derived from the palette, so
// that they follow light and dark desktops. Also the few helpers the views
// build their rows and labels with. GUI thread only.

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPalette>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace Style {

enum class TextRole { LargeTitle, Title2, Title3, Headline, Body, Subheadline, Callout, Caption, Caption2 };

// The font of a text role, scaled from the application font; a headline is
// always bold.
QFont font(TextRole role, bool bold = false);
void applyFont(QWidget* widget, TextRole role, bool bold = false);

enum class Tone {
    Primary, // the window text
    Secondary, // text that steps back: the window text blended 58 % into the window colour
    Accent, // the palette's highlight
    Orange, // warnings and a search without match
    Green, // stored keys, a finished download, correction underlines
    Yellow, // the help's tip symbol
    Red, // a running recording, the microphone notice
    Divider, // hairlines between sections: the window text at 12 %
    CorrectionMark, // behind replaced text and in the correction chips: the green at 14 %
};

QColor colour(Tone tone, const QPalette& palette);
// Gives the widget's text the tone (its owner calls it again when the palette
// changes).
void applyTone(QWidget* widget, Tone tone);

// An empty plain-text label in a text role and tone, wrapping its words when
// asked to.
QLabel* makeLabel(TextRole role, Tone tone, QWidget* parent, bool wordWrap = false, bool bold = false);

// A German key with **bold** parts as HTML for a rich-text label; everything
// else is escaped. Only for our own localization keys.
QString boldMarkup(const QString& text);

// A horizontal row: spacing and margins as given.
QHBoxLayout* row(int spacing, const QMargins& margins = {});

// A frameless scroll area that resizes its widget, scrolls vertically only
// (as needed) and lets the window's background show through.
QScrollArea* verticalScrollArea(QWidget* parent);

// Makes a push button look like a plain link-style text or icon button.
void makeBorderless(QPushButton* button);

// A text for a button or label that shows every "&" as it is, not as the mark
// of a keyboard shortcut ("Stopp & Speichern").
QString literalMnemonics(const QString& text);

// A tool tip that shows the text exactly as it is, also when it looks like
// markup; for text from outside (file names, transcript words).
QString plainToolTip(const QString& text);

} // namespace Style
