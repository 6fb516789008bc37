#pragma once
// Shows one transcript as read-only, selectable text: one paragraph per
// line, an optional right-aligned time column, semibold speaker headings,
// corrections marked green, and a highlight on the word being spoken.
//
// The text is rebuilt only when the owner passes a different rebuild key;
// position updates only move the highlight (one ExtraSelection, found by
// binary search). A rebuild keeps the reader's place: the line at the top of
// the view stays there (or, for other lines, the line spoken at that time). A click, or a selection dragged with the mouse, asks the
// owner to seek; keyboard selection never seeks. The context menu offers
// "Korrektur erstellen…" for a selection. GUI thread.

#include "transcriptlayout.h"

#include <QTextEdit>

#include <optional>

class QMenu;
class QTextDocument;

class TranscriptTextView final : public QTextEdit {
    Q_OBJECT
public:
    explicit TranscriptTextView(QWidget* parent = nullptr);

    // Lays out the lines when rebuildKey differs from the key of the last
    // build (the key identifies lines, showTime and corrections); otherwise
    // does nothing. A rebuild clears the selection and puts the highlight
    // back for the last playback state. Returns whether it rebuilt.
    bool setContent(const QList<TranscriptLine>& lines, bool showTime, const LineCorrector& corrector,
                    const QString& rebuildKey);

    // Moves the highlight to the word at the playback position; scrolls it
    // into view while playing.
    void setPlayback(int currentMs, bool isPlaying);

    // The standard context menu, with "Korrektur erstellen…" on top while
    // text is selected. The caller owns it.
    QMenu* buildContextMenu(const QPoint& position);

    QString builtKey() const { return builtKey_; }
    const TranscriptLayout& layoutData() const { return layout_; }
    std::optional<TextRange> highlightedRange() const { return highlighted_; }

signals:
    // A click seeks to the clicked word or line start; a selection one second
    // before the word or line it starts in, never below 0.
    void seekRequested(double seconds);
    // The selected text without white space at its ends, after every change
    // of the selection; empty when nothing is selected.
    void selectionTextChanged(const QString& text);
    // "Korrektur erstellen…" was chosen for this (trimmed, not empty) text.
    void correctionRequested(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The line at the top of the view and how far it is scrolled past its top.
    struct TopOfView {
        int line = 0;
        int offset = 0; // pixels
    };

    // Lays the current inputs out again where the reader is: the line that
    // was at the top (one of previous) or its counterpart stays there.
    void rebuildInPlace(const QList<TranscriptLine>& previous);
    std::optional<TopOfView> topOfView() const; // none at the very top
    void restoreTopOfView(const TopOfView& top);
    void rebuild(const QList<TranscriptLine>& lines, bool showTime, const LineCorrector& corrector);
    void applyHighlight(std::optional<TextRange> target, bool scroll);
    void onSelectionChanged();
    void seekFromSelection();
    QString selectedTrimmedText() const;
    void makeCorrection();

    QTextDocument* document_ = nullptr;
    QList<TranscriptLine> lines_; // the inputs of the last build, for a rebuild on a style change
    bool showTime_ = false;
    LineCorrector corrector_;
    TranscriptLayout layout_;
    QString builtKey_;
    bool hasBuilt_ = false;
    std::optional<TextRange> highlighted_;
    int currentMs_ = 0;
    bool isPlaying_ = false;
    bool suppressSeek_ = false;
    bool inMouseEvent_ = false; // a left-button event is being handled
    bool seekedInMouseEvent_ = false;
    int lastAnchor_ = 0; // the selection last reported
    int lastPosition_ = 0;
};
