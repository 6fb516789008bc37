#include "transcripttextview.h"

#include "localized.h"
#include "style.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <utility>

namespace {

// Time column: times right-aligned at the first stop, text from the second;
// wrapped lines continue under the text.
constexpr qreal kTimeStop = 44.0;
constexpr qreal kTextStop = 54.0;

struct Typography {
    QTextCharFormat time;
    QTextCharFormat body;
    QTextCharFormat header;
    QTextCharFormat correction;
    QTextBlockFormat bodyBlock;
    QTextBlockFormat headerBlock;
};

Typography makeTypography(const QFont& base, const QPalette& palette)
{
    Typography t;

    t.time.setFont(Style::font(Style::TextRole::Caption));
    t.time.setForeground(Style::colour(Style::Tone::Secondary, palette));

    t.body.setFont(base);
    t.body.setForeground(palette.color(QPalette::Text));

    QFont headerFont = base;
    headerFont.setPointSizeF(base.pointSizeF() + 1.0);
    headerFont.setWeight(QFont::DemiBold);
    t.header.setFont(headerFont);
    t.header.setForeground(Style::colour(Style::Tone::Accent, palette));

    t.correction.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    t.correction.setUnderlineColor(Style::colour(Style::Tone::Green, palette));
    t.correction.setBackground(Style::colour(Style::Tone::CorrectionMark, palette));

    t.bodyBlock.setTabPositions(
        {QTextOption::Tab(kTimeStop, QTextOption::RightTab), QTextOption::Tab(kTextStop, QTextOption::LeftTab)});
    t.bodyBlock.setLeftMargin(kTextStop);
    t.bodyBlock.setTextIndent(-kTextStop);
    t.bodyBlock.setTopMargin(0);
    t.bodyBlock.setBottomMargin(5);
    t.bodyBlock.setLineHeight(1, QTextBlockFormat::LineDistanceHeight);

    t.headerBlock.setTopMargin(12);
    t.headerBlock.setBottomMargin(3);
    return t;
}

QTextCursor rangeCursor(QTextDocument* document, const TextRange& range)
{
    QTextCursor cursor(document);
    cursor.setPosition(range.start);
    cursor.setPosition(range.end(), QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

TranscriptTextView::TranscriptTextView(QWidget* parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // The text sits on the window's own background.
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(loc::tr("Transkript"));
    connect(this, &QTextEdit::cursorPositionChanged, this, &TranscriptTextView::onSelectionChanged);
    connect(this, &QTextEdit::selectionChanged, this, &TranscriptTextView::onSelectionChanged);
}

bool TranscriptTextView::setContent(const QList<TranscriptLine>& lines, bool showTime, const LineCorrector& corrector,
                                    const QString& rebuildKey)
{
    if (hasBuilt_ && rebuildKey == builtKey_)
        return false;
    const QList<TranscriptLine> previous = std::exchange(lines_, lines);
    showTime_ = showTime;
    corrector_ = corrector;
    rebuildInPlace(previous);
    builtKey_ = rebuildKey;
    hasBuilt_ = true;
    setPlayback(currentMs_, isPlaying_);
    return true;
}

void TranscriptTextView::rebuild(const QList<TranscriptLine>& lines, bool showTime, const LineCorrector& corrector)
{
    suppressSeek_ = true;
    layout_ = TranscriptLayouts::build(lines, showTime, corrector);
    const Typography t = makeTypography(font(), palette());

    // Built apart from the view, so the view lays it out once, when shown.
    auto* document = new QTextDocument(this);
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(font());
    QTextFrameFormat root = document->rootFrame()->frameFormat();
    root.setLeftMargin(0);
    root.setRightMargin(0);
    root.setTopMargin(4);
    root.setBottomMargin(4);
    document->rootFrame()->setFrameFormat(root);

    QTextCursor cursor(document);
    cursor.beginEditBlock();
    const QString& text = layout_.text;
    for (qsizetype i = 0; i < layout_.blocks.size(); ++i) {
        const LayoutBlock& block = layout_.blocks.at(i);
        const QTextBlockFormat& blockFormat = block.isHeader && i > 0 ? t.headerBlock : t.bodyBlock;
        if (i == 0)
            cursor.setBlockFormat(blockFormat);
        else
            cursor.insertBlock(blockFormat, t.body);
        if (block.isHeader) {
            cursor.insertText(text.mid(block.body.start, block.body.length), t.header);
            continue;
        }
        if (block.time.length > 0)
            cursor.insertText(text.mid(block.time.start, block.time.length), t.time);
        cursor.insertText(text.mid(block.body.start, block.body.length), t.body);
    }
    for (const LayoutBlock& block : std::as_const(layout_.blocks)) {
        for (const TextRange& marked : block.corrections)
            rangeCursor(document, marked).mergeCharFormat(t.correction);
    }
    cursor.endEditBlock();

    // The highlight refers to the old document: drop it while that exists.
    highlighted_.reset();
    setExtraSelections({});
    QTextDocument* old = document_;
    document_ = document;
    setDocument(document);
    delete old;

    QTextCursor start(document);
    setTextCursor(start);
    lastAnchor_ = 0;
    lastPosition_ = 0;
    suppressSeek_ = false;
    emit selectionTextChanged(QString());
}

void TranscriptTextView::rebuildInPlace(const QList<TranscriptLine>& previous)
{
    const std::optional<TopOfView> top = topOfView();
    rebuild(lines_, showTime_, corrector_);
    if (top)
        restoreTopOfView({TranscriptLayouts::matchingLine(previous, top->line, lines_), top->offset});
}

std::optional<TranscriptTextView::TopOfView> TranscriptTextView::topOfView() const
{
    const int y = verticalScrollBar()->value();
    if (!document_ || y <= 0)
        return std::nullopt;
    const QTextBlock block = cursorForPosition(QPoint(0, 0)).block();
    if (!block.isValid())
        return std::nullopt;
    const QRectF area = document_->documentLayout()->blockBoundingRect(block);
    return TopOfView{block.blockNumber(), std::max(0, y - int(area.top()))};
}

void TranscriptTextView::restoreTopOfView(const TopOfView& top)
{
    const QTextBlock block = document_ ? document_->findBlockByNumber(top.line) : QTextBlock();
    if (!block.isValid())
        return;
    // Lays the text out down to the line, so that the scroll range reaches it.
    const QRectF area = document_->documentLayout()->blockBoundingRect(block);
    const int offset = std::min(top.offset, std::max(0, int(area.height()) - 1));
    verticalScrollBar()->setValue(int(area.top()) + offset);
}

void TranscriptTextView::setPlayback(int currentMs, bool isPlaying)
{
    currentMs_ = currentMs;
    isPlaying_ = isPlaying;
    const int index = TranscriptLayouts::highlightIndex(layout_, currentMs, isPlaying);
    std::optional<TextRange> target;
    if (index >= 0)
        target = layout_.wordAnchors.at(index).range;
    if (target == highlighted_)
        return;
    applyHighlight(target, isPlaying);
}

void TranscriptTextView::applyHighlight(std::optional<TextRange> target, bool scroll)
{
    highlighted_ = target;
    const int length = int(layout_.text.size());
    if (!target || target->end() > length || !document_) {
        setExtraSelections({});
        return;
    }
    QTextEdit::ExtraSelection selection;
    selection.cursor = rangeCursor(document_, *target);
    const QColor accent = Style::colour(Style::Tone::Accent, palette());
    QColor wash = accent;
    wash.setAlphaF(0.15f);
    selection.format.setForeground(accent);
    selection.format.setBackground(wash);
    setExtraSelections({selection});

    if (!scroll)
        return;
    QTextCursor startCursor(document_);
    startCursor.setPosition(target->start);
    QTextCursor endCursor(document_);
    endCursor.setPosition(target->end());
    const QRect word = cursorRect(startCursor).united(cursorRect(endCursor));
    const int margin = word.height() * 2;
    const int height = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    if (word.top() < margin)
        bar->setValue(bar->value() + word.top() - margin);
    else if (word.bottom() > height - margin)
        bar->setValue(bar->value() + word.bottom() - height + margin);
}

void TranscriptTextView::onSelectionChanged()
{
    const QTextCursor cursor = textCursor();
    if (cursor.anchor() == lastAnchor_ && cursor.position() == lastPosition_)
        return;
    lastAnchor_ = cursor.anchor();
    lastPosition_ = cursor.position();
    emit selectionTextChanged(selectedTrimmedText());
    if (suppressSeek_ || !inMouseEvent_)
        return;
    seekedInMouseEvent_ = true;
    seekFromSelection();
}

void TranscriptTextView::seekFromSelection()
{
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int length = cursor.selectionEnd() - start;
    if (const std::optional<SeekRequest> request = TranscriptLayouts::seekTarget(layout_.anchors, start, length))
        emit seekRequested(TranscriptLayouts::seekSeconds(*request));
}

QString TranscriptTextView::selectedTrimmedText() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return {};
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text.trimmed();
}

void TranscriptTextView::mousePressEvent(QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton;
    inMouseEvent_ = left;
    seekedInMouseEvent_ = false;
    QTextEdit::mousePressEvent(event);
    inMouseEvent_ = false;
    // A click where the cursor already is changes no selection; it still
    // means "play from here".
    if (left && !seekedInMouseEvent_ && !suppressSeek_)
        seekFromSelection();
}

void TranscriptTextView::mouseMoveEvent(QMouseEvent* event)
{
    inMouseEvent_ = event->buttons().testFlag(Qt::LeftButton);
    QTextEdit::mouseMoveEvent(event);
    inMouseEvent_ = false;
}

void TranscriptTextView::mouseReleaseEvent(QMouseEvent* event)
{
    inMouseEvent_ = event->button() == Qt::LeftButton;
    QTextEdit::mouseReleaseEvent(event);
    inMouseEvent_ = false;
}

void TranscriptTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    inMouseEvent_ = event->button() == Qt::LeftButton;
    QTextEdit::mouseDoubleClickEvent(event);
    inMouseEvent_ = false;
}

QMenu* TranscriptTextView::buildContextMenu(const QPoint& position)
{
    QMenu* menu = createStandardContextMenu(position);
    if (textCursor().hasSelection()) {
        auto* action = new QAction(loc::tr("Korrektur erstellen…"), menu);
        connect(action, &QAction::triggered, this, &TranscriptTextView::makeCorrection);
        QAction* first = menu->actions().value(0);
        menu->insertAction(first, action);
        menu->insertSeparator(first);
    }
    return menu;
}

void TranscriptTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = buildContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TranscriptTextView::makeCorrection()
{
    const QString text = selectedTrimmedText();
    if (!text.isEmpty())
        emit correctionRequested(text);
}

void TranscriptTextView::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    switch (event->type()) {
    case QEvent::LanguageChange:
        setAccessibleName(loc::tr("Transkript"));
        break;
    case QEvent::PaletteChange:
    case QEvent::FontChange:
        if (hasBuilt_) {
            rebuildInPlace(lines_);
            setPlayback(currentMs_, isPlaying_);
        }
        break;
    default:
        break;
    }
}
