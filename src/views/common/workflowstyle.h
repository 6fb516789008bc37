#pragma once
// The shared look of the workflow views: text roles (title, headline,
// caption ...) derived from the application font, the tint, secondary, orange
// and green colours derived from the palette, and the few small widgets the
// views are built from (a tinted rounded panel, a switch, a symbol label, a
// label that shortens its text, a slim progress bar, a divider).
// GUI thread only.

#include "symbols.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QScrollArea;

namespace WorkflowStyle {

enum class TextRole { LargeTitle, Title2, Title3, Headline, Body, Subheadline, Callout, Caption, Caption2 };

// The font of a text role, scaled from the application font.
QFont font(TextRole role, bool bold = false);
void applyFont(QWidget* widget, TextRole role, bool bold = false);

enum class Tone { Primary, Secondary, Accent, Orange, Green };

QColor colour(Tone tone, const QPalette& palette);
// Sets the label's text colour to the tone (kept across palette changes by
// the label's owner calling it again).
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

} // namespace WorkflowStyle

// A rounded rectangle filled with the secondary colour at a low opacity; the
// backdrop of the settings block and the model list.
class TintedPanel : public QWidget {
    Q_OBJECT
public:
    explicit TintedPanel(double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
};

// An on/off switch (checkable button drawn as a pill with a knob).
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A bundled symbol in a tone, redrawn when the palette or the screen
// changes.
class SymbolLabel : public QLabel {
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, int size, WorkflowStyle::Tone tone, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    void setTone(WorkflowStyle::Tone tone);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();
    QString symbol_;
    int size_;
    WorkflowStyle::Tone tone_;
};

// A symbol followed by a text, both in one tone; the text is plain.
class SymbolText : public QWidget {
    Q_OBJECT
public:
    SymbolText(const QString& symbol, WorkflowStyle::TextRole role, WorkflowStyle::Tone tone,
               QWidget* parent = nullptr, bool bold = false);
    void setText(const QString& text);
    QString text() const;
    void setSymbol(const QString& symbol);
    void setTone(WorkflowStyle::Tone tone);
    QLabel* label() const { return label_; }

private:
    SymbolLabel* symbol_;
    QLabel* label_;
    WorkflowStyle::Tone tone_;
};

// One line of plain text that is shortened (at the end or in the middle) to
// the width it is given; the full text is its tooltip and accessible name.
class ElidingLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidingLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    QString shownText() const;
    void setTone(WorkflowStyle::Tone tone);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Qt::TextElideMode mode_;
    WorkflowStyle::Tone tone_ = WorkflowStyle::Tone::Primary;
};

// A determinate progress bar drawn as a thin rounded track; values 0..1000.
class SlimProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit SlimProgressBar(int thickness, QWidget* parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return value() / 1000.0; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int thickness_;
};

// A hairline between sections.
class Divider : public QFrame {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
