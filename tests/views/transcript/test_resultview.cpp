// The result view on the offscreen platform, over real bundles in the
// harness's library and a player driven by a fake clock: what it shows for a
// bundle, the highlight and seeking, the choice of views, copy, the exports
// with their file names, correction editing down to the bundle document, and
// re-transcription.
#include "aitext.h"
#include "appharness.h"
#include "apppaths.h"
#include "audioplayer.h"
#include "bundlestore.h"
#include "correctionchip.h"
#include "correctionsheet.h"
#include "diarizationmodels.h"
#include "elidinglabel.h"
#include "fakeaiservice.h"
#include "fakeplaybackdevice.h"
#include "fileops.h"
#include "format.h"
#include "languagemanager.h"
#include "localized.h"
#include "menubutton.h"
#include "playerbar.h"
#include "refinementcontrol.h"
#include "resultfixture.h"
#include "resultview.h"
#include "segmentedpicker.h"
#include "speakercontrol.h"
#include "textexport.h"
#include "transcripttextview.h"

#include "testfiles.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using ResultContent::ViewChoice;

constexpr int kWaitMs = 5000;

using ResultFixture::middleOf;

QTextCursor rangeCursor(QTextDocument* document, qsizetype start, qsizetype length)
{
    QTextCursor cursor(document);
    cursor.setPosition(int(start));
    cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
    return cursor;
}

std::optional<BundleData> storedDocument(const QString& folder)
{
    return BundleStore::decode(readAll(folder + QStringLiteral("/parlenta.json")));
}

QStringList segmentLabels(const SegmentedPicker& picker)
{
    QStringList labels;
    for (const SegmentedPicker::Segment& segment : picker.segments())
        labels << segment.label;
    return labels;
}

// The clock behind the view's delayed calls, moved by the test.
struct FakeTimers {
    struct Task {
        int dueMs = 0;
        std::function<void()> run;
    };

    ResultView::DelayedCall call()
    {
        return [this](int delayMs, std::function<void()> task) { pending.append({nowMs + delayMs, std::move(task)}); };
    }

    // Runs the tasks due until then, earliest first.
    void advanceTo(int ms)
    {
        while (true) {
            const auto next = std::min_element(pending.begin(), pending.end(),
                                               [](const Task& a, const Task& b) { return a.dueMs < b.dueMs; });
            if (next == pending.end() || next->dueMs > ms)
                break;
            nowMs = next->dueMs;
            const std::function<void()> run = next->run;
            pending.erase(next);
            run();
        }
        nowMs = ms;
    }

    int nowMs = 0;
    QList<Task> pending;
};

struct ResultViewFixture : ::testing::Test {
    void SetUp() override
    {
        QGuiApplication::clipboard()->clear();
        audio = harness.writeToneWav(QStringLiteral("sitzung.wav"), 50.0);
        const LoadedBundle created
            = BundleStore::create(harness.bundleRoot(), QStringLiteral("Vortrag.final.wav"),
                                  QDateTime(QDate(2025, 3, 14), QTime(9, 30)), audio, ResultFixture::session());
        bundle = created.folder;
        handBundle = ResultFixture::writeHandBundle(harness.bundleRoot(), audio);
        model = &harness.start();
        ASSERT_EQ(model->history().size(), 2);
    }

    HistoryItem entry(const QString& id) const
    {
        for (const HistoryItem& item : model->history()) {
            if (item.id == id)
                return item;
        }
        ADD_FAILURE() << "no entry " << id.toStdString();
        return {};
    }

    ResultView& show(const QString& id, QSize size = {900, 640})
    {
        auto owned = std::make_unique<FakePlaybackDevice>();
        device = owned.get();
        EXPECT_NE(model->item(id), nullptr) << "no entry " << id.toStdString();
        view = std::make_unique<ResultView>(*model, id, std::move(owned));
        view->setFolderOpener([this](const QUrl& folder) { openedFolders.append(folder); });
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }

    AppHarness harness;
    QString audio;
    QString bundle;
    QString handBundle;
    AppModel* model = nullptr;
    FakePlaybackDevice* device = nullptr;
    QList<QUrl> openedFolders;
    std::unique_ptr<ResultView> view; // last: goes before the model
};

} // namespace

TEST_F(ResultViewFixture, ShowsABundleWithItsFactsAndPlayer)
{
    ResultView& v = show(bundle);
    EXPECT_EQ(v.findChild<ElidingLabel*>()->text(), QStringLiteral("Vortrag.final.wav"));
    EXPECT_EQ(v.metaString(), QStringLiteral("14.03.2025 09:30  \u00B7  12 Segmente  \u00B7  in 12.3 s  \u00B7  de"));
    ASSERT_EQ(device->openedFiles.size(), 1);
    EXPECT_EQ(device->openedFiles[0], QUrl::fromLocalFile(bundle + QStringLiteral("/audio.wav")));
    EXPECT_TRUE(v.playerBar()->isVisible());
    // Neither speaker text nor AI versions: nothing to choose.
    EXPECT_FALSE(v.picker()->isVisible());
    EXPECT_TRUE(v.timestampsBox()->isChecked());
    EXPECT_TRUE(v.timestampsBox()->isEnabled());
    EXPECT_TRUE(v.reTranscribeButton()->isVisible());
    EXPECT_FALSE(v.correctButton()->isEnabled());
    EXPECT_EQ(v.correctButton()->toolTip(), QStringLiteral("Zuerst ein Wort oder eine Phrase im Text markieren"));
    EXPECT_TRUE(v.chips().isEmpty());

    // The text view shows every segment with its time.
    QTextDocument* document = v.textView()->document();
    ASSERT_EQ(document->blockCount(), 12);
    EXPECT_EQ(document->findBlockByNumber(1).text(),
              QStringLiteral("\t0:04\tHeute sprechen wir über den Haushalt für das kommende Jahr."));
    EXPECT_TRUE(v.textView()->builtKey().startsWith(QStringLiteral("orig|") + bundle + QStringLiteral("|true|12|")));

    // Every control can be named by assistive technology.
    for (QWidget* control : v.findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QTextEdit*>(control)
            || qobject_cast<QSlider*>(control)) {
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
        }
    }
}

TEST_F(ResultViewFixture, HighlightFollowsPlaybackWordByWordAndClicksSeek)
{
    ResultView& v = show(bundle);
    device->announceDuration(50.0);
    QTest::mouseClick(v.playerBar()->playButton(), Qt::LeftButton);
    ASSERT_TRUE(v.player()->isPlaying());
    EXPECT_TRUE(device->playing);

    TranscriptTextView& text = *v.textView();
    const QString key = text.builtKey();
    const TranscriptLayout& layout = text.layoutData();
    ASSERT_GT(layout.wordAnchors.size(), 60);
    for (const qsizetype i : {0, 1, 2, 3, 10, 11, 40, 41}) {
        const WordAnchor& word = layout.wordAnchors.at(i);
        device->advanceTo(word.ms / 1000.0 + 0.02);
        EXPECT_TRUE(QTest::qWaitFor([&] { return text.highlightedRange() == word.range; }, kWaitMs)) << i;
    }
    // Moving the position only moves the highlight.
    EXPECT_EQ(text.builtKey(), key);

    // A click on a word plays from its start.
    QTest::mouseClick(v.playerBar()->playButton(), Qt::LeftButton);
    const WordAnchor& target = layout.wordAnchors.at(13); // in the second line
    QTest::mouseClick(text.viewport(), Qt::LeftButton, {}, middleOf(text, target.range));
    ASSERT_FALSE(device->seeks.isEmpty());
    EXPECT_DOUBLE_EQ(device->seeks.last(), target.ms / 1000.0);
    EXPECT_DOUBLE_EQ(v.player()->currentTime(), target.ms / 1000.0);
    EXPECT_EQ(text.highlightedRange(), target.range);
}

TEST_F(ResultViewFixture, ClickedWordStaysHighlightedWhenTheSeekLandsEarly)
{
    ResultView& v = show(bundle);
    device->announceDuration(50.0);
    device->landsEarlierBy = 0.12; // as a compressed file does
    QTest::mouseClick(v.playerBar()->playButton(), Qt::LeftButton);
    ASSERT_TRUE(v.player()->isPlaying());

    TranscriptTextView& text = *v.textView();
    const TranscriptLayout& layout = text.layoutData();
    const WordAnchor& target = layout.wordAnchors.at(13);
    ASSERT_LT(layout.wordAnchors.at(12).ms, target.ms - 120); // the landing lies in the word before
    QTest::mouseClick(text.viewport(), Qt::LeftButton, {}, middleOf(text, target.range));
    ASSERT_FALSE(device->seeks.isEmpty());
    EXPECT_DOUBLE_EQ(device->seeks.last(), target.ms / 1000.0);

    const int reads = device->positionReads;
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->positionReads >= reads + 3; }, kWaitMs));
    EXPECT_EQ(text.highlightedRange(), target.range);
    EXPECT_EQ(v.playerBar()->elapsedLabel()->text(), Format::minutesSecondsFromSeconds(target.ms / 1000.0));

    // Playing on into the word, and on to the next one.
    device->advanceTo(target.ms / 1000.0 + 0.05);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.player()->currentTime() == target.ms / 1000.0 + 0.05; }, kWaitMs));
    EXPECT_EQ(text.highlightedRange(), target.range);
    const WordAnchor& next = layout.wordAnchors.at(14);
    device->advanceTo(next.ms / 1000.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return text.highlightedRange() == next.range; }, kWaitMs));
}

TEST_F(ResultViewFixture, HandWrittenBundleOffersItsSpeakerAndAIVersions)
{
    ResultView& v = show(handBundle);
    ASSERT_TRUE(v.picker()->isVisible());
    EXPECT_EQ(segmentLabels(*v.picker()),
              (QStringList{QStringLiteral("Original"), QStringLiteral("Sprecher"), QStringLiteral("Stufe 1"),
                           QStringLiteral("Stufe 3")}));
    EXPECT_EQ(v.selectedView(), ViewChoice::recognized());
    EXPECT_TRUE(v.picker()->segmentButton(0)->isChecked());

    // The speaker view: headings above the recognized segments.
    QTest::mouseClick(v.picker()->segmentButton(1), Qt::LeftButton);
    EXPECT_EQ(v.selectedView(), ViewChoice::speakers());
    EXPECT_TRUE(v.textView()->builtKey().startsWith(QStringLiteral("spk|")));
    QTextDocument* document = v.textView()->document();
    EXPECT_EQ(document->findBlockByNumber(0).text(), QStringLiteral("Vorsitzender:"));
    EXPECT_EQ(document->findBlockByNumber(1).text(),
              QStringLiteral("\t0:00\tGuten Morgen und herzlich willkommen zur Sitzung des Kulturausschusses."));
    EXPECT_EQ(document->findBlockByNumber(4).text(), QStringLiteral("Frau Berger:"));
    EXPECT_EQ(v.currentText(), ResultFixture::speakerText());
    EXPECT_EQ(v.exportBase(), QStringLiteral("Kulturausschuss März-sprecher"));

    // A level: its text as stored, no time column to switch.
    QTest::mouseClick(v.picker()->segmentButton(3), Qt::LeftButton);
    EXPECT_EQ(v.selectedView(), ViewChoice::aiLevel(3));
    EXPECT_EQ(v.findChild<QStackedWidget*>()->currentWidget(), v.levelView());
    EXPECT_EQ(v.levelView()->toPlainText(), ResultFixture::levelThree());
    EXPECT_FALSE(v.timestampsBox()->isEnabled());
    EXPECT_TRUE(v.timestampsBox()->isChecked());
    v.levelView()->selectAll();
    EXPECT_TRUE(v.selectedText().isEmpty());
    EXPECT_FALSE(v.correctButton()->isEnabled());

    QTest::mouseClick(v.picker()->segmentButton(0), Qt::LeftButton);
    EXPECT_TRUE(v.timestampsBox()->isEnabled());
    QTest::mouseClick(v.timestampsBox(), Qt::LeftButton);
    EXPECT_FALSE(v.showTimestamps());
    EXPECT_EQ(v.textView()->document()->findBlockByNumber(0).text(),
              QStringLiteral("Guten Morgen und herzlich willkommen zur Sitzung des Kulturausschusses."));
}

TEST_F(ResultViewFixture, ReaderKeepsTheirPlaceWhenTheTextIsLaidOutAgain)
{
    ResultView& v = show(handBundle, {600, 340});
    TranscriptTextView& text = *v.textView();
    QScrollBar* bar = text.verticalScrollBar();
    const auto topLine = [&] { return text.cursorForPosition(QPoint(0, 1)).blockNumber(); };
    ASSERT_GT(bar->maximum(), 0);
    const QTextBlock block = text.document()->findBlockByNumber(6); // "Etwa ein Drittel, ..."
    bar->setValue(int(text.document()->documentLayout()->blockBoundingRect(block).top()));
    ASSERT_EQ(topLine(), 6);

    QTest::mouseClick(v.timestampsBox(), Qt::LeftButton);
    ASSERT_FALSE(v.showTimestamps());
    EXPECT_EQ(topLine(), 6) << "time column";

    Correction rule;
    rule.from = QStringLiteral("Stadthalle");
    rule.to = QStringLiteral("Festhalle");
    model->addCorrection(v.item(), rule);
    ASSERT_EQ(v.chips().size(), 1);
    EXPECT_EQ(topLine(), 6) << "correction added";

    // The segment opens a turn of Frau Berger: her heading is on top.
    QTest::mouseClick(v.picker()->segmentButton(1), Qt::LeftButton);
    ASSERT_EQ(v.selectedView(), ViewChoice::speakers());
    EXPECT_EQ(topLine(), 9) << "speaker view";
    EXPECT_EQ(text.document()->findBlockByNumber(9).text(), QStringLiteral("Frau Berger:"));
    QTest::mouseClick(v.picker()->segmentButton(0), Qt::LeftButton);
    EXPECT_EQ(topLine(), 6) << "back to the recognized text";

    QTest::mouseClick(v.chips()[0]->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(v.item().corrections.isEmpty());
    EXPECT_EQ(topLine(), 6) << "correction removed";
}

TEST_F(ResultViewFixture, FollowsTheEntryAsWorkflowsChangeIt)
{
    ResultView& v = show(bundle);
    v.textView()->setTextCursor(rangeCursor(v.textView()->document(), 6, 5));
    ASSERT_EQ(v.selectedText(), QStringLiteral("Guten"));
    v.player()->seek(7.5);

    // A finished refinement switches to the highest stored level.
    model->updateItem(bundle, [](HistoryItem& item) { item.smoothed.insert(2, QStringLiteral("Zwei.")); });
    EXPECT_EQ(v.selectedView(), ViewChoice::aiLevel(2));
    EXPECT_TRUE(v.selectedText().isEmpty());
    model->updateItem(bundle, [](HistoryItem& item) { item.smoothed.insert(1, QStringLiteral("Eins.")); });
    EXPECT_EQ(v.selectedView(), ViewChoice::aiLevel(2));
    EXPECT_EQ(segmentLabels(*v.picker()),
              (QStringList{QStringLiteral("Original"), QStringLiteral("Stufe 1"), QStringLiteral("Stufe 2")}));

    // Finished speaker detection switches to the speaker view.
    model->updateItem(bundle, [](HistoryItem& item) { item.speakerText = ResultFixture::speakerText(); });
    EXPECT_EQ(v.selectedView(), ViewChoice::speakers());
    EXPECT_EQ(v.textView()->document()->findBlockByNumber(0).text(), QStringLiteral("Vorsitzender:"));

    // The player went on through all of it.
    EXPECT_EQ(device->openedFiles.size(), 1);
    EXPECT_DOUBLE_EQ(v.player()->currentTime(), 7.5);

    // Subtitles need segments.
    EXPECT_TRUE(v.exportMenu()->actions().at(3)->isEnabled());
    model->updateItem(bundle, [](HistoryItem& item) { item.result.segments.clear(); });
    EXPECT_FALSE(v.exportMenu()->actions().at(3)->isEnabled());
    EXPECT_TRUE(v.exportMenu()->actions().at(0)->isEnabled());

    // Leaving the view pauses.
    v.player()->togglePlay();
    v.hide();
    EXPECT_FALSE(v.player()->isPlaying());
}

TEST_F(ResultViewFixture, SpeakerControlStartsShowsAndCancelsTheEntrysRun)
{
    // A stand-in program that runs until it is signalled, and model files in
    // place, so that a run stays in its separation until it is cancelled.
    QTemporaryDir resources;
    ASSERT_TRUE(resources.isValid());
    const QString previousResources = AppPaths::resourcesDir();
    AppPaths::setResourcesDirForTesting(resources.path());
    const QString program = resources.filePath(QStringLiteral("sherpa-diarize"));
    ASSERT_TRUE(QFile::copy(TestPaths::sourceDir() + QStringLiteral("/tests/speakers/fake-diarize/wait.sh"), program));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const DiarizationModels::Files models = DiarizationModels::files(harness.modelsDir());
    QDir().mkpath(QFileInfo(models.seg).path());
    for (const QString& path : {models.seg, models.emb}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("onnx"), 4);
    }

    ResultView& v = show(bundle);
    SpeakerControl& speakers = *v.speakerControl();
    QPushButton* button = speakers.button();
    EXPECT_LT(v.leadingActions()->indexOf(&speakers), v.leadingActions()->indexOf(v.refinementControl()));
    ASSERT_TRUE(button->isVisible());
    EXPECT_FALSE(speakers.runningRow()->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("Sprecher erkennen"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Sprecher erkennen"));
    EXPECT_EQ(button->icon().name(), QStringLiteral("person.2.wave.2"));

    // Usable with audio or with a key; the tooltip says what a key adds.
    struct Case {
        bool audio;
        QString key;
        bool enabled;
    };
    const Case cases[] = {{true, QString(), true},
                          {false, QString(), false},
                          {false, QStringLiteral("sk-ant-view"), true},
                          {true, QStringLiteral("sk-ant-view"), true}};
    const std::optional<QString> audioCopy = model->item(bundle)->audioPath;
    model->setActiveModelId(QStringLiteral("claude-opus-5"));
    for (const Case& c : cases) {
        model->updateItem(bundle, [&](HistoryItem& item) { item.audioPath = c.audio ? audioCopy : std::nullopt; });
        model->setAnthropicKey(c.key);
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.audio << c.key.toStdString();
        EXPECT_EQ(button->toolTip(),
                  c.key.isEmpty() ? QStringLiteral("Trennt Sprecher über die Stimme. Ein API-Key ergänzt Namen/Rollen.")
                                  : QStringLiteral("Trennt Sprecher über die Stimme; KI ergänzt Namen/Rollen."));
    }
    model->setAnthropicKey(QString());

    // A click starts the run; the row shows this entry's status and the cancel icon.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(model->item(bundle)->speakerBusy);
    EXPECT_TRUE(speakers.runningRow()->isVisible());
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(speakers.statusLabel()->text(), QStringLiteral("Sprecher werden erkannt…"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(resources.filePath(QStringLiteral("started"))); }, 30000));
    EXPECT_EQ(speakers.statusLabel()->text(), QStringLiteral("Bereite Audio auf…"));
    QToolButton* cancel = speakers.cancelButton();
    EXPECT_EQ(cancel->toolTip(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(cancel->accessibleName(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(cancel->icon().name(), QStringLiteral("xmark.circle.fill"));

    // Another entry's view stays idle meanwhile.
    ResultView other(*model, handBundle, std::make_unique<FakePlaybackDevice>());
    EXPECT_FALSE(other.speakerControl()->runningRow()->isVisibleTo(&other));
    EXPECT_EQ(other.speakerControl()->button()->text(), QStringLiteral("Neu erkennen"));

    // The cancel icon ends the run silently; the button comes back.
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->item(bundle)->speakerBusy; }, 30000));
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(speakers.runningRow()->isVisible());
    EXPECT_FALSE(model->errorMessage());
    EXPECT_EQ(button->text(), QStringLiteral("Sprecher erkennen"));
    AppPaths::setResourcesDirForTesting(previousResources);
}

TEST_F(ResultViewFixture, AIControlOffersEachLevelOnceAKeyIsThere)
{
    // A service that takes the request and keeps it running.
    FakeAIService service;
    service.configure(harness.settings());
    service.answer([](const SeenRequest&, int) { return FakeHttpResponse::noAnswer(); });
    ResultView& v = show(handBundle); // levels 1 and 3 stored
    v.setSelectedView(ViewChoice::recognized());
    RefinementControl& ai = *v.refinementControl();
    QPushButton* button = ai.menuButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_FALSE(ai.runningRow()->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("KI-Überarbeitung"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("KI-Überarbeitung"));
    EXPECT_EQ(button->icon().name(), QStringLiteral("wand.and.stars"));

    // Usable only with a key of the active model's provider.
    struct KeyCase {
        QString activeModelId;
        QString anthropicKey;
        bool enabled;
    };
    const QString withKey = QStringLiteral(
        "Stufe 1: schonend · Stufe 2: gründlich, Reihenfolge bleibt · Stufe 3: komplett neu, auch chronologisch");
    const KeyCase keys[] = {
        {QStringLiteral("claude-opus-5"), QString(), false},
        {QStringLiteral("claude-opus-5"), QStringLiteral("sk-ant-view"), true},
        {QStringLiteral("gpt-4o"), QStringLiteral("sk-ant-view"), false},
        {QStringLiteral("claude-haiku-4-5"), QStringLiteral("sk-ant-view"), true},
    };
    for (const KeyCase& k : keys) {
        model->setActiveModelId(k.activeModelId);
        model->setAnthropicKey(k.anthropicKey);
        EXPECT_EQ(button->isEnabled(), k.enabled) << k.activeModelId.toStdString();
        EXPECT_EQ(button->toolTip(), k.enabled ? withKey : QStringLiteral("API-Key nötig (Einstellungen)"))
            << k.activeModelId.toStdString();
    }

    // One entry per level; a stored level has its checkmark.
    QStringList labels;
    QStringList icons;
    for (QAction* action : ai.levelActions()) {
        labels << action->text();
        icons << action->icon().name();
    }
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("Stufe 1 – leicht geglättet"), QStringLiteral("Stufe 2 – überarbeitet"),
                           QStringLiteral("Stufe 3 – komplett neu")}));
    EXPECT_EQ(icons,
              (QStringList{QStringLiteral("checkmark"), QStringLiteral("sparkles"), QStringLiteral("checkmark")}));
    EXPECT_EQ(ai.menu()->accessibleName(), QStringLiteral("KI-Überarbeitung"));

    // A stored level is shown, never asked for again.
    ai.levelActions().at(2)->trigger();
    EXPECT_EQ(v.selectedView(), ViewChoice::aiLevel(3));
    EXPECT_FALSE(v.item().smoothingLevel);

    // A missing one is refined; meanwhile the row says which level, and the
    // menu is gone.
    ai.levelActions().at(1)->trigger();
    EXPECT_EQ(v.item().smoothingLevel, 2);
    EXPECT_TRUE(ai.runningRow()->isVisible());
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(ai.runningLabel()->text(), QStringLiteral("Stufe 2…"));
    EXPECT_EQ(ai.runningRow()->accessibleName(), QStringLiteral("Stufe 2…"));
    EXPECT_EQ(v.selectedView(), ViewChoice::aiLevel(3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requests().size() == 1; }, kWaitMs));
    EXPECT_EQ(service.requests().at(0).system(), AIText::systemPrompt(2, true)); // the bundle has speaker text

    // The level follows the app language while it runs.
    AppPaths::setResourcesDirForTesting(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/parlenta")));
    ASSERT_EQ(LanguageManager::setLanguage(QStringLiteral("en")), QStringLiteral("en"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ai.runningLabel()->text() == QStringLiteral("Level 2…"); }, kWaitMs));
    EXPECT_EQ(ai.levelActions().at(0)->text(), QStringLiteral("Level 1 – lightly smoothed"));
    ASSERT_EQ(LanguageManager::setLanguage(QStringLiteral("de")), QStringLiteral("de"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ai.runningLabel()->text() == QStringLiteral("Stufe 2…"); }, kWaitMs));
}

TEST_F(ResultViewFixture, CopyPutsTheCorrectedTextOnTheClipboard)
{
    Correction rule;
    rule.from = QStringLiteral("Haushalt");
    rule.to = QStringLiteral("Etat");
    model->addCorrection(entry(handBundle), rule);
    ResultView& v = show(handBundle);
    QClipboard* clipboard = QGuiApplication::clipboard();

    QTest::mouseClick(v.copyButton(), Qt::LeftButton);
    const QString expected = Corrections::apply({rule}, TextExport::plainText(entry(handBundle), true)).text;
    EXPECT_EQ(clipboard->text(), expected);
    EXPECT_TRUE(clipboard->text().contains(QStringLiteral("[0:04] Heute sprechen wir über den Etat")));
    EXPECT_TRUE(v.copied());
    EXPECT_EQ(v.copyButton()->text(), QStringLiteral("Kopiert"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !v.copied(); }, kWaitMs));
    EXPECT_EQ(v.copyButton()->text(), QStringLiteral("Kopieren"));

    // A level is copied with the corrections, though shown without them.
    v.setSelectedView(ViewChoice::aiLevel(1));
    EXPECT_TRUE(v.levelView()->toPlainText().contains(QStringLiteral("Haushalt")));
    QTest::mouseClick(v.copyButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard->text(),
              QString(ResultFixture::levelOne()).replace(QStringLiteral("Haushalt"), QStringLiteral("Etat")));

    // Without time marks: the full text.
    v.setSelectedView(ViewChoice::recognized());
    v.setShowTimestamps(false);
    QTest::mouseClick(v.copyButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard->text(),
              QString(ResultFixture::session().fullText).replace(QStringLiteral("Haushalt"), QStringLiteral("Etat")));
}

TEST_F(ResultViewFixture, CopyFeedbackEndsWithTheFirstPendingReset)
{
    ResultView& v = show(bundle);
    FakeTimers timers;
    v.setDelayedCall(timers.call());
    const auto label = [&] { return v.copyButton()->text(); };

    timers.advanceTo(1000);
    QTest::mouseClick(v.copyButton(), Qt::LeftButton);
    EXPECT_EQ(label(), QStringLiteral("Kopiert"));
    timers.advanceTo(2000);
    QTest::mouseClick(v.copyButton(), Qt::LeftButton); // a second copy a second later
    EXPECT_EQ(label(), QStringLiteral("Kopiert"));

    timers.advanceTo(2499);
    EXPECT_EQ(label(), QStringLiteral("Kopiert"));
    EXPECT_TRUE(v.copied());
    timers.advanceTo(2500); // 1.5 s after the first copy, 0.5 s after the second
    EXPECT_EQ(label(), QStringLiteral("Kopieren"));
    EXPECT_FALSE(v.copied());
    EXPECT_EQ(v.copyButton()->accessibleName(), QStringLiteral("Kopieren"));

    // The second copy's own reset changes nothing more.
    QSignalSpy changes(&v, &ResultView::copiedChanged);
    timers.advanceTo(3500);
    EXPECT_TRUE(timers.pending.isEmpty());
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(label(), QStringLiteral("Kopieren"));
}

TEST_F(ResultViewFixture, ExportsWriteFilesUnderTheirDefaultNames)
{
    ResultView& v = show(bundle);
    const QString out = harness.root() + QStringLiteral("/export");
    QDir().mkpath(out);
    using Kind = SaveDestinationChooser::FileKind;
    struct Case {
        const char* name;
        QAction* action;
        qint64 view;
        bool timestamps;
        QString defaultName;
        Kind kind;
    };
    const QList<Case> cases = {
        {"text with time marks", v.exportMenu()->actions().at(0), 0, true, QStringLiteral("Vortrag.final.txt"),
         Kind::Any},
        {"text without", v.exportMenu()->actions().at(0), 0, false, QStringLiteral("Vortrag.final.txt"), Kind::Any},
        {"pdf", v.exportMenu()->actions().at(1), 0, true, QStringLiteral("Vortrag.final.pdf"), Kind::Pdf},
        {"docx", v.exportMenu()->actions().at(2), 0, true, QStringLiteral("Vortrag.final.docx"), Kind::Docx},
        {"srt", v.exportMenu()->actions().at(3), 0, true, QStringLiteral("Vortrag.final.srt"), Kind::Any},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases.at(i);
        v.setShowTimestamps(c.timestamps);
        const QString path = out + QStringLiteral("/out-") + QString::number(i);
        harness.saveChooser.answer = path;
        c.action->trigger();
        EXPECT_EQ(harness.saveChooser.lastDefaultName, c.defaultName) << c.name;
        EXPECT_EQ(harness.saveChooser.lastKind, c.kind) << c.name;
        // The PDF is written off the GUI thread, whole or not at all.
        if (c.kind == Kind::Pdf) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path).size() > 0; })) << c.name;
        }
        const QByteArray written = readAll(path);
        ASSERT_FALSE(written.isEmpty()) << c.name;
        if (c.kind == Kind::Pdf) {
            EXPECT_TRUE(written.startsWith("%PDF")) << c.name;
        } else if (c.kind == Kind::Docx) {
            EXPECT_TRUE(written.startsWith("PK")) << c.name;
        }
    }
    // UTF-8 as it stands: no byte-order mark, no other line ends.
    EXPECT_EQ(readAll(out + QStringLiteral("/out-0")), TextExport::plainText(entry(bundle), true).toUtf8());
    EXPECT_EQ(readAll(out + QStringLiteral("/out-1")), ResultFixture::session().fullText.toUtf8());
    EXPECT_EQ(readAll(out + QStringLiteral("/out-4")), model->srt(entry(bundle)).toUtf8());

    // A PDF that cannot be written says so once its writing has failed.
    const QString missing = out + QStringLiteral("/fehlt/out.pdf");
    harness.saveChooser.answer = missing;
    v.exportMenu()->actions().at(1)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->errorMessage().has_value(); }));
    EXPECT_EQ(*model->errorMessage(), loc::format("Die Datei %@ konnte nicht geschrieben werden: %@",
                                                  {missing, FileOps::errorText(ENOENT)}));
    model->setErrorMessage(std::nullopt);

    // A cancelled save panel writes nothing.
    harness.saveChooser.answer.reset();
    v.exportText();
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 5);

    // The bundle folder is shown in the file manager.
    QAction* reveal = v.exportMenu()->actions().last();
    ASSERT_TRUE(reveal->isVisible());
    reveal->trigger();
    EXPECT_EQ(openedFolders, QList<QUrl>{QUrl::fromLocalFile(bundle)});
    EXPECT_TRUE(v.exportMenu()->actions().at(3)->isEnabled());
}

TEST_F(ResultViewFixture, SpeakerAndLevelExportsCarryTheirSuffix)
{
    ResultView& v = show(handBundle);
    harness.saveChooser.answer = harness.root() + QStringLiteral("/spk.txt");
    v.setSelectedView(ViewChoice::speakers());
    v.exportText();
    EXPECT_EQ(harness.saveChooser.lastDefaultName, QStringLiteral("Kulturausschuss März-sprecher.txt"));
    EXPECT_EQ(readAll(harness.root() + QStringLiteral("/spk.txt")), ResultFixture::speakerText().toUtf8());
    v.setSelectedView(ViewChoice::aiLevel(1));
    harness.saveChooser.answer = harness.root() + QStringLiteral("/level.pdf");
    v.exportPDF();
    EXPECT_EQ(harness.saveChooser.lastDefaultName, QStringLiteral("Kulturausschuss März-stufe1.pdf"));
    // Subtitles keep the recognized segments whatever is shown.
    harness.saveChooser.answer = harness.root() + QStringLiteral("/level.srt");
    v.exportSubtitles();
    EXPECT_EQ(harness.saveChooser.lastDefaultName, QStringLiteral("Kulturausschuss März.srt"));
    EXPECT_EQ(readAll(harness.root() + QStringLiteral("/level.srt")), model->srt(entry(handBundle)).toUtf8());
}

TEST_F(ResultViewFixture, CorrectionFromTheContextMenuReachesViewAndBundle)
{
    ResultView& v = show(bundle);
    TranscriptTextView& text = *v.textView();
    const QString shown = text.layoutData().text;
    const qsizetype at = shown.indexOf(QStringLiteral("Haushalt"));
    ASSERT_GT(at, 0);
    text.setTextCursor(rangeCursor(text.document(), at, 8));
    EXPECT_EQ(v.selectedText(), QStringLiteral("Haushalt"));
    EXPECT_TRUE(v.correctButton()->isEnabled());
    EXPECT_EQ(v.correctButton()->toolTip(), QStringLiteral("\u201EHaushalt\" korrigieren"));

    std::unique_ptr<QMenu> menu(text.buildContextMenu(middleOf(text, {int(at), 8})));
    ASSERT_EQ(menu->actions().at(0)->text(), QStringLiteral("Korrektur erstellen…"));
    menu->actions().at(0)->trigger();
    CorrectionSheet* sheet = v.correctionSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(v.correctionFrom());
    EXPECT_EQ(v.correctionFrom()->from, QStringLiteral("Haushalt"));
    EXPECT_EQ(sheet->fromField()->text(), QStringLiteral("Haushalt"));
    EXPECT_EQ(sheet->toField()->text(), QStringLiteral("Haushalt"));
    EXPECT_FALSE(sheet->caseSensitiveBox()->isChecked());
    EXPECT_FALSE(sheet->wholeWordBox()->isChecked());
    EXPECT_EQ(sheet->matchCountText(), QStringLiteral("2 Stelle(n) werden ersetzt"));
    EXPECT_EQ(sheet->previews().size(), 2);
    EXPECT_FALSE(sheet->saveButton()->isEnabled());

    sheet->toField()->setText(QStringLiteral("Etat"));
    ASSERT_TRUE(sheet->saveButton()->isEnabled());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_EQ(v.correctionSheet(), nullptr);
    EXPECT_FALSE(v.correctionFrom());

    // The entry, the bundle, the chips and the text all carry the rule.
    ASSERT_EQ(v.item().corrections.size(), 1);
    EXPECT_EQ(v.item().corrections[0].to, QStringLiteral("Etat"));
    model->waitForWorkers(); // the bundle is written off the GUI thread
    const std::optional<BundleData> stored = storedDocument(bundle);
    ASSERT_TRUE(stored && stored->corrections);
    EXPECT_EQ(*stored->corrections, v.item().corrections);
    ASSERT_EQ(v.chips().size(), 1);
    EXPECT_TRUE(v.chips()[0]->isVisible());
    EXPECT_TRUE(text.layoutData().text.contains(QStringLiteral("über den Etat für")));
    EXPECT_FALSE(text.layoutData().blocks.at(1).corrections.isEmpty());
    EXPECT_EQ(TranscriptLayouts::build(TranscriptLines::fromSegments(entry(bundle).result.segments), true).text, shown);

    // Removing the chip removes the rule everywhere.
    QTest::mouseClick(v.chips()[0]->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(v.item().corrections.isEmpty());
    EXPECT_TRUE(v.chips().isEmpty());
    model->waitForWorkers();
    const std::optional<BundleData> cleared = storedDocument(bundle);
    ASSERT_TRUE(cleared);
    EXPECT_FALSE(cleared->corrections);
    EXPECT_EQ(text.layoutData().text, shown);
}

TEST_F(ResultViewFixture, CorrectionSheetCancelsAndRemovesOnlyTheChosenRule)
{
    ResultView& v = show(bundle);
    // Escape closes the sheet and saves nothing.
    v.requestCorrection(QStringLiteral("Stadthalle"));
    ASSERT_NE(v.correctionSheet(), nullptr);
    v.correctionSheet()->toField()->setText(QStringLiteral("Festhalle"));
    QTest::keyClick(v.correctionSheet(), Qt::Key_Escape);
    EXPECT_EQ(v.correctionSheet(), nullptr);
    EXPECT_TRUE(v.item().corrections.isEmpty());

    // Two equal rules: the chip removes its own one.
    Correction first;
    first.from = QStringLiteral("Stadthalle");
    first.to = QStringLiteral("Festhalle");
    Correction second = first;
    second.id = QUuid::createUuid();
    model->addCorrection(v.item(), first);
    model->addCorrection(v.item(), second);
    ASSERT_EQ(v.chips().size(), 2);
    QTest::mouseClick(v.chips()[1]->removeButton(), Qt::LeftButton);
    ASSERT_EQ(v.item().corrections.size(), 1);
    EXPECT_EQ(v.item().corrections[0].id, first.id);
    model->waitForWorkers();
    ASSERT_TRUE(storedDocument(bundle)->corrections);
    EXPECT_EQ(storedDocument(bundle)->corrections->size(), 1);

    // Return saves when the rule can be saved.
    v.requestCorrection(QStringLiteral("Baupreise"));
    v.correctionSheet()->toField()->setText(QStringLiteral("Preise am Bau"));
    QTest::keyClick(v.correctionSheet()->toField(), Qt::Key_Return);
    EXPECT_EQ(v.correctionSheet(), nullptr);
    EXPECT_EQ(v.item().corrections.size(), 2);
}

TEST_F(ResultViewFixture, ReTranscribeStagesTheAudioOrReportsItMissing)
{
    ResultView& v = show(bundle);
    QTest::mouseClick(v.reTranscribeButton(), Qt::LeftButton);
    ASSERT_TRUE(model->pending());
    EXPECT_EQ(model->pending()->kind, PendingItem::Kind::File);
    EXPECT_EQ(model->pending()->url, bundle + QStringLiteral("/audio.wav"));
    EXPECT_EQ(model->pending()->name, QStringLiteral("Vortrag.final.wav"));

    // Without its audio copy: no player, but transcribing again is offered.
    view.reset();
    ASSERT_TRUE(QFile::remove(bundle + QStringLiteral("/audio.wav")));
    ResultView& missing = show(bundle);
    EXPECT_FALSE(missing.playerBar()->isVisible());
    EXPECT_TRUE(device->openedFiles.isEmpty());
    EXPECT_TRUE(missing.reTranscribeButton()->isVisible());
    QTest::mouseClick(missing.reTranscribeButton(), Qt::LeftButton);
    EXPECT_EQ(model->errorMessage(), QStringLiteral("Audiodatei nicht gefunden."));
}

TEST_F(ResultViewFixture, PlayerGoesWithTheAudioCopyAndComesBackWithIt)
{
    ResultView& v = show(bundle);
    const QString copy = bundle + QStringLiteral("/audio.wav");
    device->announceDuration(50.0);
    QTest::mouseClick(v.playerBar()->playButton(), Qt::LeftButton);
    v.player()->seek(12.2);
    ASSERT_TRUE(v.playerBar()->isVisible());
    ASSERT_TRUE(v.textView()->highlightedRange());

    // Deleted by hand while the view is open.
    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.playerBar()->isVisible(); }, kWaitMs));
    EXPECT_FALSE(v.hasAudio());
    EXPECT_FALSE(device->isOpen);
    EXPECT_FALSE(v.player()->isPlaying());
    EXPECT_EQ(v.player()->currentTime(), 0.0);
    EXPECT_EQ(v.textView()->highlightedRange(), std::nullopt);
    EXPECT_TRUE(v.reTranscribeButton()->isVisible());

    // Put back: the player loads it again.
    ASSERT_TRUE(QFile::copy(audio, copy));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.playerBar()->isVisible(); }, kWaitMs));
    EXPECT_EQ(device->openedFiles, QList<QUrl>({QUrl::fromLocalFile(copy), QUrl::fromLocalFile(copy)}));
    EXPECT_TRUE(device->isOpen);

    // And it is still watched: a second removal is seen too.
    ASSERT_TRUE(QFile::remove(copy));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !v.playerBar()->isVisible(); }, kWaitMs));
}

TEST_F(ResultViewFixture, UnsavedEntryHasNoFolderAndNoAudio)
{
    const HistoryItem unsaved
        = HistoryItem::unsaved(QStringLiteral("Notiz"), QDateTime::currentDateTime(), ResultFixture::session());
    // Shown as the current entry, which the history does not hold.
    model->setCurrent(unsaved);
    auto owned = std::make_unique<FakePlaybackDevice>();
    device = owned.get();
    view = std::make_unique<ResultView>(*model, unsaved.id, std::move(owned));
    view->show();
    EXPECT_FALSE(view->playerBar()->isVisible());
    EXPECT_FALSE(view->reTranscribeButton()->isVisible());
    EXPECT_FALSE(view->exportMenu()->actions().last()->isVisible());
    EXPECT_FALSE(view->exportMenu()->actions().at(4)->isVisible()); // its separator
    EXPECT_EQ(view->exportBase(), QStringLiteral("Notiz"));
    // Rules stay in memory with the shown entry.
    view->requestCorrection(QStringLiteral("Stadthalle"));
    view->correctionSheet()->toField()->setText(QStringLiteral("Festhalle"));
    QTest::mouseClick(view->correctionSheet()->saveButton(), Qt::LeftButton);
    EXPECT_EQ(view->item().corrections.size(), 1);
    EXPECT_EQ(view->chips().size(), 1);
}

TEST_F(ResultViewFixture, ScreenReaderTreeReachesTheExportMenuAndThePlayerTimes)
{
    ResultView& v = show(bundle);
    QList<QAccessibleInterface*> tree;
    const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (!node || tree.contains(node))
            return;
        tree.append(node);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(&v));
    const auto find = [&](QAccessible::Role role, const QString& name) -> QAccessibleInterface* {
        for (QAccessibleInterface* node : std::as_const(tree)) {
            if (node->role() == role && node->text(QAccessible::Name) == name)
                return node;
        }
        return nullptr;
    };

    // The export menu hangs below its button, with its entries.
    QAccessibleInterface* button = find(QAccessible::ButtonMenu, QStringLiteral("Exportieren"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->state().hasPopup);
    QAccessibleInterface* menu = find(QAccessible::PopupMenu, QStringLiteral("Exportieren"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->object(), v.exportMenu());
    EXPECT_EQ(button->indexOfChild(menu), button->childCount() - 1);
    QStringList entries;
    for (int i = 0; i < menu->childCount(); ++i)
        entries << menu->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(entries.contains(QStringLiteral("Textdatei (.txt)")));
    EXPECT_TRUE(entries.contains(QStringLiteral("Untertitel (.srt)")));
    // Its action opens the menu.
    QSignalSpy shown(v.exportMenu(), &QMenu::aboutToShow);
    QTimer::singleShot(0, v.exportMenu(), &QMenu::close);
    button->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(shown.size(), 1);

    // The times carry their name and the time they show.
    QAccessibleInterface* elapsed = find(QAccessible::StaticText, QStringLiteral("Abgespielte Zeit"));
    QAccessibleInterface* total = find(QAccessible::StaticText, QStringLiteral("Gesamtdauer"));
    ASSERT_NE(elapsed, nullptr);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(elapsed->text(QAccessible::Description), QStringLiteral("0:00"));
    device->announceDuration(75.0);
    v.player()->seek(61.5);
    EXPECT_EQ(elapsed->text(QAccessible::Description), QStringLiteral("1:01"));
    EXPECT_EQ(total->text(QAccessible::Description), QStringLiteral("1:15"));

    // Every control is named, a choice after its label rather than its value.
    const QList<QAccessible::Role> controls
        = {QAccessible::PushButton, QAccessible::ButtonMenu,   QAccessible::CheckBox, QAccessible::Slider,
           QAccessible::ComboBox,   QAccessible::EditableText, QAccessible::PopupMenu};
    for (QAccessibleInterface* node : std::as_const(tree)) {
        if (!controls.contains(node->role()) || node->state().invisible)
            continue;
        const QString name = node->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << node->object()->metaObject()->className();
        if (node->role() == QAccessible::ComboBox) {
            EXPECT_NE(name, node->text(QAccessible::Value)) << name.toStdString();
        }
    }
}

TEST_F(ResultViewFixture, TextsFollowTheAppLanguage)
{
    AppPaths::setResourcesDirForTesting(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/parlenta")));
    ResultView& v = show(handBundle);
    ASSERT_EQ(LanguageManager::setLanguage(QStringLiteral("en")), QStringLiteral("en"));
    // The change reaches the widgets as posted events.
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.copyButton()->text() == QStringLiteral("Copy"); }, kWaitMs));
    EXPECT_EQ(v.exportButton()->text(), QStringLiteral("Export"));
    EXPECT_EQ(v.timestampsBox()->text(), QStringLiteral("Timestamps"));
    EXPECT_EQ(v.exportMenu()->actions().at(0)->text(), QStringLiteral("Text file (.txt)"));
    EXPECT_EQ(segmentLabels(*v.picker()),
              (QStringList{QStringLiteral("Original"), QStringLiteral("Speakers"), QStringLiteral("Level 1"),
                           QStringLiteral("Level 3")}));
    EXPECT_EQ(v.correctButton()->toolTip(), QStringLiteral("First select a word or phrase in the text"));
    // The facts line is not translated.
    EXPECT_TRUE(v.metaString().contains(QStringLiteral("Segmente")));
    ASSERT_EQ(LanguageManager::setLanguage(QStringLiteral("de")), QStringLiteral("de"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.copyButton()->text() == QStringLiteral("Kopieren"); }, kWaitMs));
}

// Renders the view at a desktop size; with PARLENTA_SNAPSHOT_DIR set, the
// pictures are written there for a look.
TEST_F(ResultViewFixture, RendersAtDesktopSize)
{
    Correction rule;
    rule.from = QStringLiteral("Stadthalle");
    rule.to = QStringLiteral("Festhalle");
    model->addCorrection(entry(handBundle), rule);
    Correction second;
    second.from = QStringLiteral("Aydin");
    second.to = QStringLiteral("Aydın");
    model->addCorrection(entry(handBundle), second);

    ResultView& v = show(handBundle, {1280, 800});
    device->announceDuration(50.0);
    v.player()->seek(12.2);
    v.setSelectedView(ViewChoice::speakers());
    const QImage speakers = v.grab().toImage();
    v.setSelectedView(ViewChoice::recognized());
    const QImage original = v.grab().toImage();
    EXPECT_EQ(original.size(), QSize(1280, 800));
    EXPECT_NE(original, speakers);

    const QString snapshots = qEnvironmentVariable("PARLENTA_SNAPSHOT_DIR");
    if (!snapshots.isEmpty()) {
        original.save(QDir(snapshots).filePath(QStringLiteral("result-view.png")));
        speakers.save(QDir(snapshots).filePath(QStringLiteral("result-view-speakers.png")));
        v.setSelectedView(ViewChoice::aiLevel(3));
        v.grab().save(QDir(snapshots).filePath(QStringLiteral("result-view-level.png")));
        v.setSelectedView(ViewChoice::recognized());
        v.requestCorrection(QStringLiteral("Haushalt"));
        v.correctionSheet()->toField()->setText(QStringLiteral("Etat"));
        QApplication::processEvents();
        v.correctionSheet()->grab().save(QDir(snapshots).filePath(QStringLiteral("correction-sheet.png")));
        v.exportMenu()->popup(v.exportButton()->mapToGlobal(QPoint(0, v.exportButton()->height())));
        QApplication::processEvents();
        v.exportMenu()->grab().save(QDir(snapshots).filePath(QStringLiteral("export-menu.png")));
        v.exportMenu()->hide();
        model->setAnthropicKey(QStringLiteral("sk-ant-snapshot"));
        QMenu* aiMenu = v.refinementControl()->menu();
        QPushButton* aiButton = v.refinementControl()->menuButton();
        aiMenu->popup(aiButton->mapToGlobal(QPoint(0, aiButton->height())));
        QApplication::processEvents();
        aiMenu->grab().save(QDir(snapshots).filePath(QStringLiteral("ai-menu.png")));
        aiMenu->hide();
        model->updateItem(handBundle, [](HistoryItem& item) { item.smoothingLevel = 2; });
        QApplication::processEvents();
        QApplication::processEvents();
        v.grab().save(QDir(snapshots).filePath(QStringLiteral("result-view-refining.png")));
        model->updateItem(handBundle, [](HistoryItem& item) { item.smoothingLevel.reset(); });
        v.resize(640, 480);
        QApplication::processEvents();
        v.grab().save(QDir(snapshots).filePath(QStringLiteral("result-view-narrow.png")));
    }
}
