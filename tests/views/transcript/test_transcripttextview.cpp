// The transcript text view on the offscreen platform: the document matches
// the layout, the highlight follows a player driven by a fake clock, clicks
// and mouse selections seek, the keyboard does not, and the context menu
// offers a correction for the selection.
#include "audioplayer.h"
#include "fakeplaybackdevice.h"
#include "playerbar.h"
#include "resultfixture.h"
#include "speakerturn.h"
#include "transcripttextview.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kWaitMs = 5000;

// Words 400 ms apart, each ending 50 ms before the next.
TranscriptSegment segment(int startMs, const QString& text)
{
    return ResultFixture::segment(startMs, text, 400, 50);
}

QList<TranscriptSegment> sampleSegments()
{
    return {
        segment(0, QStringLiteral("Guten Morgen und herzlich willkommen zur Sitzung.")),
        segment(3200, QStringLiteral("Heute sprechen wir über den Haushalt für das kommende Jahr.")),
        segment(8400, QStringLiteral("Café, naïve Grüße \U0001F44B und ein Blick auf die Zahlen.")),
        segment(12800, QStringLiteral("Zuerst die Einnahmen, dann die Ausgaben.")),
    };
}

QTextCursor rangeCursor(QTextDocument* document, const TextRange& range)
{
    QTextCursor cursor(document);
    cursor.setPosition(range.start);
    cursor.setPosition(range.end(), QTextCursor::KeepAnchor);
    return cursor;
}

using ResultFixture::middleOf;

struct TextViewFixture : ::testing::Test {
    TextViewFixture()
    {
        auto owned = std::make_unique<FakePlaybackDevice>();
        device = owned.get();
        player = std::make_unique<AudioPlayer>(std::move(owned));
        segments = sampleSegments();
        lines = TranscriptLines::fromSegments(segments);

        // Wired as the result view wires them.
        auto update
            = [this] { view.setPlayback(TranscriptLayouts::playbackMs(player->currentTime()), player->isPlaying()); };
        QObject::connect(player.get(), &AudioPlayer::currentTimeChanged, &view, update);
        QObject::connect(player.get(), &AudioPlayer::isPlayingChanged, &view, update);
        QObject::connect(&view, &TranscriptTextView::seekRequested, player.get(), &AudioPlayer::seek);

        view.resize(520, 320);
        view.setContent(lines, true, {}, QStringLiteral("orig|1"));
        view.show();
        player->load(QUrl::fromLocalFile(QStringLiteral("/tmp/sample.wav")));
        device->announceDuration(20.0);
    }

    FakePlaybackDevice* device = nullptr;
    std::unique_ptr<AudioPlayer> player;
    TranscriptTextView view;
    QList<TranscriptSegment> segments;
    QList<TranscriptLine> lines;
};

} // namespace

TEST_F(TextViewFixture, DocumentPositionsAreLayoutPositions)
{
    QTextDocument* document = view.document();
    const TranscriptLayout& layout = view.layoutData();
    EXPECT_EQ(document->blockCount(), lines.size());
    EXPECT_EQ(document->characterCount(), layout.text.size() + 1);
    ASSERT_EQ(layout.wordAnchors.size(), 33);
    for (const WordAnchor& anchor : layout.wordAnchors) {
        const QString inDocument = rangeCursor(document, anchor.range).selectedText();
        EXPECT_EQ(inDocument, layout.text.mid(anchor.range.start, anchor.range.length));
    }
    // The emoji line: "👋" is found as a word of two units.
    const auto wave = std::find_if(layout.wordAnchors.begin(), layout.wordAnchors.end(), [&](const WordAnchor& a) {
        return a.range.length == 2 && layout.text.mid(a.range.start, 2) == QStringLiteral("\U0001F44B");
    });
    EXPECT_NE(wave, layout.wordAnchors.end());
    // The time column comes first in each line, in its own smaller font.
    const QTextBlock second = document->findBlockByNumber(1);
    EXPECT_TRUE(second.text().startsWith(QStringLiteral("\t0:03\t")));
    EXPECT_EQ(second.blockFormat().tabPositions().size(), 2);
    EXPECT_LT(second.begin().fragment().charFormat().font().pointSizeF(), view.font().pointSizeF());
    EXPECT_FALSE(document->isUndoRedoEnabled());
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_FALSE(view.accessibleName().isEmpty());
}

TEST_F(TextViewFixture, HighlightFollowsThePlayerWordByWord)
{
    player->togglePlay();
    const TranscriptLayout& layout = view.layoutData();
    for (const qsizetype i : {0, 1, 2, 7, 8, 20, 32}) {
        const WordAnchor& word = layout.wordAnchors.at(i);
        device->advanceTo(word.ms / 1000.0 + 0.01);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.highlightedRange() == word.range; }, kWaitMs)) << i;
        const QList<QTextEdit::ExtraSelection> selections = view.extraSelections();
        ASSERT_EQ(selections.size(), 1);
        EXPECT_EQ(selections[0].cursor.selectionStart(), word.range.start);
        EXPECT_EQ(selections[0].cursor.selectionEnd(), word.range.end());
    }
    // Paused at the very start there is no highlight.
    player->pause();
    player->seek(0.0);
    EXPECT_EQ(view.highlightedRange(), std::nullopt);
    EXPECT_TRUE(view.extraSelections().isEmpty());
    // Paused further on, seeking moves it.
    player->seek(3.3);
    EXPECT_EQ(view.highlightedRange(), layout.wordAnchors.at(7).range);
}

TEST_F(TextViewFixture, ClickOnAWordSeeksToItsStart)
{
    QSignalSpy seeks(&view, &TranscriptTextView::seekRequested);
    const TranscriptLayout& layout = view.layoutData();
    const WordAnchor& word = layout.wordAnchors.at(9); // "wir", second line
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, middleOf(view, word.range));
    ASSERT_EQ(seeks.size(), 1);
    EXPECT_DOUBLE_EQ(seeks[0][0].toDouble(), word.ms / 1000.0);
    EXPECT_DOUBLE_EQ(device->clock, word.ms / 1000.0);

    // The same place again, after playback moved on, seeks again.
    player->seek(15.0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, middleOf(view, word.range));
    ASSERT_EQ(seeks.size(), 2);
    EXPECT_DOUBLE_EQ(device->clock, word.ms / 1000.0);

    // The time column seeks to the line's start.
    const LayoutBlock& third = layout.blocks.at(2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, middleOf(view, {third.time.start + 1, 3}));
    ASSERT_EQ(seeks.size(), 3);
    EXPECT_DOUBLE_EQ(seeks[2][0].toDouble(), 8.4);

    // Right clicks do not seek.
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, middleOf(view, word.range));
    EXPECT_EQ(seeks.size(), 3);
}

TEST_F(TextViewFixture, MouseSelectionSeeksASecondEarlierAndKeyboardNever)
{
    QSignalSpy seeks(&view, &TranscriptTextView::seekRequested);
    QSignalSpy texts(&view, &TranscriptTextView::selectionTextChanged);
    const TranscriptLayout& layout = view.layoutData();
    const WordAnchor& from = layout.wordAnchors.at(9); // "wir" at 4.0 s
    const WordAnchor& to = layout.wordAnchors.at(11); // "den"

    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, middleOf(view, {from.range.start, 0}));
    QTest::mouseMove(view.viewport(), middleOf(view, {to.range.end(), 0}));
    // QTest::mouseMove sends no buttons; send a real drag event.
    QMouseEvent drag(QEvent::MouseMove, middleOf(view, {to.range.end(), 0}),
                     view.viewport()->mapToGlobal(middleOf(view, {to.range.end(), 0})), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &drag);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, middleOf(view, {to.range.end(), 0}));

    ASSERT_GE(seeks.size(), 2);
    EXPECT_DOUBLE_EQ(seeks.first()[0].toDouble(), from.ms / 1000.0); // the press: a click
    EXPECT_DOUBLE_EQ(seeks.last()[0].toDouble(), from.ms / 1000.0 - 1.0);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last()[0].toString(), QStringLiteral("wir über den"));

    // Extending the selection with the keyboard reports it but does not seek.
    const qsizetype before = seeks.size();
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(seeks.size(), before);
    EXPECT_EQ(texts.last()[0].toString(), QStringLiteral("wir über den H"));
}

TEST_F(TextViewFixture, RebuildOnlyForANewKeyAndKeepTheHighlight)
{
    player->togglePlay();
    const WordAnchor target = view.layoutData().wordAnchors.at(4);
    device->advanceTo(target.ms / 1000.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.highlightedRange() == target.range; }, kWaitMs));

    QTextDocument* built = view.document();
    EXPECT_FALSE(view.setContent(lines, true, {}, QStringLiteral("orig|1")));
    EXPECT_EQ(view.document(), built);

    // Without the time column: rebuilt, highlight put back on the same word.
    EXPECT_TRUE(view.setContent(lines, false, {}, QStringLiteral("orig|2")));
    EXPECT_EQ(view.builtKey(), QStringLiteral("orig|2"));
    EXPECT_NE(view.layoutData().text, QString());
    EXPECT_FALSE(view.layoutData().text.startsWith(u'\t'));
    EXPECT_EQ(view.highlightedRange(), view.layoutData().wordAnchors.at(4).range);
    EXPECT_FALSE(view.textCursor().hasSelection());
}

TEST_F(TextViewFixture, RebuildKeepsTheLineAtTheTopOfTheView)
{
    QList<TranscriptSegment> many;
    QStringList turns;
    for (int i = 0; i < 60; ++i) {
        const QString text
            = QStringLiteral("Punkt %1: Heute sprechen wir über den Haushalt für das kommende Jahr.").arg(i + 1);
        many.append(segment(i * 4000, text));
        if (i % 10 == 0)
            turns.append(QStringLiteral("Sprecher %1: ").arg(i / 10 + 1) + text);
    }
    const QList<TranscriptLine> original = TranscriptLines::fromSegments(many);
    const QList<TranscriptLine> speakers = SpeakerTurns::displayLines(SpeakerTurns::build(turns.join(u'\n'), many));
    ASSERT_EQ(speakers.size(), 66);
    ASSERT_TRUE(speakers.at(33).isHeader); // the heading of "Punkt 31"
    const LineCorrector corrector = [](const QString& text) {
        DisplayText shown{text, {}};
        shown.text.replace(QStringLiteral("Haushalt"), QStringLiteral("Etat für Kultur und Sport"));
        return shown;
    };
    const auto topLine = [&] { return view.cursorForPosition(QPoint(0, 1)).blockNumber(); };

    view.setContent(original, true, {}, QStringLiteral("orig|long"));
    const QTextBlock block = view.document()->findBlockByNumber(32);
    view.verticalScrollBar()->setValue(int(view.document()->documentLayout()->blockBoundingRect(block).top()) + 3);
    ASSERT_EQ(topLine(), 32);

    struct Step {
        const char* name;
        const QList<TranscriptLine>& lines;
        bool showTime;
        LineCorrector corrector;
        int top;
    };
    const QList<Step> steps = {
        {"time column off", original, false, {}, 32},         {"a correction", original, false, corrector, 32},
        {"the speaker view", speakers, false, corrector, 36}, // below four headings
        {"its time column", speakers, true, corrector, 36},   {"back to the recognized text", original, true, {}, 32},
    };
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        ASSERT_TRUE(
            view.setContent(step.lines, step.showTime, step.corrector, QStringLiteral("step|") + QString::number(i)));
        EXPECT_EQ(topLine(), step.top) << step.name;
    }

    // A new look lays the text out again, at the same place.
    QPalette palette = view.palette();
    palette.setColor(QPalette::Text, Qt::darkBlue);
    view.setPalette(palette);
    EXPECT_EQ(topLine(), 32);

    // At the very top it stays at the top.
    view.verticalScrollBar()->setValue(0);
    view.setContent(speakers, true, {}, QStringLiteral("spk|top"));
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

TEST_F(TextViewFixture, CorrectionsAreMarkedAndTheirWordsNotAnchored)
{
    const LineCorrector corrector = [](const QString& text) {
        DisplayText shown{text, {}};
        const qsizetype at = shown.text.indexOf(QStringLiteral("Haushalt"));
        if (at >= 0) {
            shown.text.replace(at, 8, QStringLiteral("Etat"));
            shown.replacements.append({int(at), 4});
        }
        return shown;
    };
    view.setContent(lines, true, corrector, QStringLiteral("orig|corr"));
    const TranscriptLayout& layout = view.layoutData();
    ASSERT_EQ(layout.blocks[1].corrections.size(), 1);
    const TextRange marked = layout.blocks[1].corrections[0];
    EXPECT_EQ(layout.text.mid(marked.start, marked.length), QStringLiteral("Etat"));
    QTextCursor inside(view.document());
    inside.setPosition(marked.start + 1);
    EXPECT_EQ(inside.charFormat().underlineStyle(), QTextCharFormat::SingleUnderline);
    EXPECT_EQ(layout.wordAnchors.size(), 32); // "Haushalt" is gone, the rest still found
}

TEST_F(TextViewFixture, ContextMenuOffersACorrectionForTheSelection)
{
    QSignalSpy requests(&view, &TranscriptTextView::correctionRequested);
    const TextRange word = view.layoutData().wordAnchors.at(1).range; // "Morgen"

    std::unique_ptr<QMenu> plain(view.buildContextMenu(middleOf(view, word)));
    for (QAction* action : plain->actions())
        EXPECT_NE(action->text(), QStringLiteral("Korrektur erstellen…"));

    view.setTextCursor(rangeCursor(view.document(), {word.start - 1, word.length + 2}));
    std::unique_ptr<QMenu> menu(view.buildContextMenu(middleOf(view, word)));
    ASSERT_GE(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Korrektur erstellen…"));
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    menu->actions()[0]->trigger();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][0].toString(), QStringLiteral("Morgen"));

    // A selection of blanks only: the entry is there but asks for nothing.
    view.setTextCursor(rangeCursor(view.document(), {word.end(), 1}));
    std::unique_ptr<QMenu> blank(view.buildContextMenu(middleOf(view, word)));
    blank->actions()[0]->trigger();
    EXPECT_EQ(requests.size(), 1);
}

TEST_F(TextViewFixture, SpeakerHeadingsSitAboveTheirSegments)
{
    const QString speakerText = QStringLiteral("Sprecher 1: Guten Morgen und herzlich willkommen\n"
                                               "Sprecher 2: Zuerst die Einnahmen");
    const QList<TranscriptLine> speakerLines = SpeakerTurns::displayLines(SpeakerTurns::build(speakerText, segments));
    view.setContent(speakerLines, true, {}, QStringLiteral("spk|1"));
    QTextDocument* document = view.document();
    ASSERT_EQ(document->blockCount(), 6);
    const QTextBlock first = document->findBlockByNumber(0);
    const QTextBlock later = document->findBlockByNumber(4);
    EXPECT_EQ(first.text(), QStringLiteral("Sprecher 1:"));
    EXPECT_EQ(later.text(), QStringLiteral("Sprecher 2:"));
    EXPECT_EQ(first.blockFormat().topMargin(), 0.0); // the first heading has no space above
    EXPECT_EQ(later.blockFormat().topMargin(), 12.0);
    EXPECT_EQ(later.begin().fragment().charFormat().font().weight(), QFont::DemiBold);

    // A click on a heading seeks to its turn.
    QSignalSpy seeks(&view, &TranscriptTextView::seekRequested);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, middleOf(view, {later.position() + 2, 3}));
    ASSERT_EQ(seeks.size(), 1);
    EXPECT_DOUBLE_EQ(seeks[0][0].toDouble(), 12.8);
}

TEST_F(TextViewFixture, HighlightIsPainted)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Transkript"));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* bar = new PlayerBar(player.get(), &window);
    column->addWidget(bar);
    view.setParent(&window);
    column->addWidget(&view, 1);
    window.resize(560, 380);
    window.show();
    player->seek(0.0);
    QApplication::processEvents();
    const QImage before = window.grab().toImage();

    player->seek(4.1); // "wir"
    const TextRange word = view.layoutData().wordAnchors.at(9).range;
    ASSERT_EQ(view.highlightedRange(), word);
    QApplication::processEvents();
    const QImage after = window.grab().toImage();

    const QPoint centre = view.viewport()->mapTo(&window, middleOf(view, word));
    const QRect area(centre - QPoint(8, 4), QSize(16, 8));
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    }
    EXPECT_GT(changed, area.width() * area.height() / 2);

    const QString snapshots = qEnvironmentVariable("PARLENTA_SNAPSHOT_DIR");
    if (!snapshots.isEmpty()) {
        after.save(QDir(snapshots).filePath(QStringLiteral("transcript-view.png")));
    }
    view.setParent(nullptr);
}
