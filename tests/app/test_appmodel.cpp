#include "appharness.h"
#include "apppaths.h"

#include "bundlestore.h"
#include "localized.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <stdexcept>
#include <string>

namespace {

QStringList bundleFolders(const AppHarness& harness)
{
    return QDir(harness.bundleRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Two stored transcripts of "Hallo Welt", "Alt" from yesterday and "Neu" from
// now. Returns the audio file they were made from.
QString storeOldAndNew(AppHarness& harness)
{
    TranscriptionResult result;
    result.fullText = QStringLiteral("Hallo Welt");
    result.segments = {TranscriptSegment{QUuid::createUuid(), 0, 1000, QStringLiteral("Hallo Welt"), {}}};
    result.language = QStringLiteral("de");
    const QString audio = harness.writeToneWav(QStringLiteral("a.wav"), 0.5);
    BundleStore::create(harness.bundleRoot(), QStringLiteral("Alt"), QDateTime::currentDateTime().addDays(-1), audio,
                        result);
    BundleStore::create(harness.bundleRoot(), QStringLiteral("Neu"), QDateTime::currentDateTime(), audio, result);
    return audio;
}

// An ffmpeg program of the given shell body in a resources folder of the
// harness, used by the engine's fallback while it lives; and a file the FFmpeg
// libraries do not decode, so that the fallback runs.
class FakeFfmpeg {
public:
    FakeFfmpeg(AppHarness& harness, const QByteArray& body)
        : dir_(harness.root() + QStringLiteral("/resources"))
        , previous_(AppPaths::resourcesDir())
    {
        QDir().mkpath(dir_);
        AppPaths::setResourcesDirForTesting(dir_);
        QFile script(dir_ + QStringLiteral("/ffmpeg"));
        if (script.open(QIODevice::WriteOnly))
            script.write("#!/bin/sh\n" + body + "\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        input_ = harness.root() + QStringLiteral("/kaputt.mp3");
        QFile file(input_);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(4096, 'x'));
    }
    ~FakeFfmpeg() { AppPaths::setResourcesDirForTesting(previous_); }
    FakeFfmpeg(const FakeFfmpeg&) = delete;
    FakeFfmpeg& operator=(const FakeFfmpeg&) = delete;

    const QString& input() const { return input_; }

private:
    QString dir_;
    QString previous_;
    QString input_;
};

// The C locale while it lives: a text read as local 8-bit would lose every
// character beyond ASCII.
class CLocale {
public:
    CLocale()
        : previous_(std::setlocale(LC_ALL, nullptr))
    {
        std::setlocale(LC_ALL, "C");
    }
    ~CLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;

private:
    std::string previous_;
};

} // namespace

TEST(AppModelSettings, FreshStartUsesDefaultsAndWritesNothing)
{
    AppHarness harness;
    AppModel& model = harness.start();
    EXPECT_EQ(model.selectedModelId(), u"small-q5_1");
    EXPECT_EQ(model.language(), u"de");
    EXPECT_EQ(model.activeModelId(), u"claude-opus-5");
    EXPECT_EQ(model.appLanguage(), u"system");
    EXPECT_FALSE(model.speakerDetection());
    EXPECT_EQ(model.speakerCount(), 0);
    EXPECT_FALSE(model.interviewLiveSpeakers());
    EXPECT_TRUE(model.showOnboarding()); // no model installed, wizard never finished
    EXPECT_TRUE(model.history().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.keychain.answered(); }));
    EXPECT_TRUE(model.anthropicKey().isEmpty());
    harness.settings().sync();
    EXPECT_TRUE(harness.settings().allKeys().isEmpty());
    EXPECT_FALSE(QFile::exists(harness.root() + QStringLiteral("/settings.ini")));
}

TEST(AppModelSettings, OnboardingDoneOrAnInstalledModelHidesTheWizard)
{
    {
        AppHarness harness;
        harness.settings().setValue(QStringLiteral("onboardingDone"), true);
        EXPECT_FALSE(harness.start().showOnboarding());
    }
    {
        AppHarness harness;
        harness.installFakeModel(QStringLiteral("medium-q5_0"));
        EXPECT_FALSE(harness.start().showOnboarding());
    }
}

TEST(AppModelSettings, EveryAssignmentWritesItsKeyAlsoWhenUnchanged)
{
    AppHarness harness;
    AppModel& model = harness.start();
    struct Case {
        const char* key;
        std::function<void()> assign;
        QVariant expected;
    };
    const Case cases[] = {
        {"selectedModelId", [&] { model.setSelectedModelId(model.selectedModelId()); }, QStringLiteral("small-q5_1")},
        {"transcribeLanguage", [&] { model.setLanguage(QStringLiteral("auto")); }, QStringLiteral("auto")},
        {"activeModelId", [&] { model.setActiveModelId(QStringLiteral("gpt-4o-mini")); },
         QStringLiteral("gpt-4o-mini")},
        {"speakerDetection", [&] { model.setSpeakerDetection(false); }, false},
        {"speakerCount", [&] { model.setSpeakerCount(3); }, 3},
        {"appLanguage", [&] { model.setAppLanguage(QStringLiteral("system")); }, QStringLiteral("system")},
        {"interviewLiveSpeakers", [&] { model.setInterviewLiveSpeakers(true); }, true},
    };
    for (const Case& c : cases) {
        c.assign();
        // Read back through a second settings object on the same file.
        QSettings reread(harness.root() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
        EXPECT_EQ(reread.value(QLatin1String(c.key)).toString(), c.expected.toString()) << c.key;
    }
}

TEST(AppModelSettings, StoredValuesAreReadAndWrongTypesGiveDefaults)
{
    AppHarness harness;
    QFile ini(harness.root() + QStringLiteral("/settings.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\n"
              "selectedModelId=base-q5_1\n"
              "transcribeLanguage=en, fr\n" // a list, not a string
              "speakerDetection=maybe\n" // not a boolean
              "speakerCount=drei\n" // not a number
              "interviewLiveSpeakers=true\n"
              "appLanguage=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n" // an integer, not a string
              "activeModelId=gpt-4o-mini\n");
    ini.close();
    harness.settings().sync();
    AppModel& model = harness.start();
    EXPECT_EQ(model.selectedModelId(), u"base-q5_1");
    EXPECT_EQ(model.language(), u"de");
    EXPECT_FALSE(model.speakerDetection());
    EXPECT_EQ(model.speakerCount(), 0);
    EXPECT_TRUE(model.interviewLiveSpeakers());
    EXPECT_EQ(model.appLanguage(), u"system");
    EXPECT_EQ(model.activeModelId(), u"gpt-4o-mini");
}

TEST(AppModelSettings, SelectedModelFallsBackToTheSecondRow)
{
    AppHarness harness;
    AppModel& model = harness.start();
    model.setSelectedModelId(QStringLiteral("tiny-from-an-old-catalog"));
    EXPECT_EQ(model.selectedModel().id, u"small-q5_1");
    EXPECT_EQ(model.selectedModelId(), u"tiny-from-an-old-catalog");
}

TEST(AppModelKeys, SavedKeysAreTrimmedRemovedAndRefusedWithControlCharacters)
{
    AppHarness harness;
    harness.keychain.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-stored"));
    AppModel& model = harness.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.anthropicKey().isEmpty(); }, 2000));
    EXPECT_EQ(model.anthropicKey(), u"sk-stored");

    model.saveAnthropicKey(QStringLiteral("  sk-new\n"));
    EXPECT_EQ(model.anthropicKey(), u"sk-new");
    EXPECT_EQ(harness.keychain.items.value(QStringLiteral("anthropic-api-key")), u"sk-new");

    model.saveAnthropicKey(QStringLiteral("sk-a\nsk-b"));
    EXPECT_TRUE(model.errorMessage().has_value());
    EXPECT_FALSE(model.errorMessage()->contains(QStringLiteral("sk-a")));
    EXPECT_EQ(model.anthropicKey(), u"sk-new");
    EXPECT_EQ(harness.keychain.items.value(QStringLiteral("anthropic-api-key")), u"sk-new");

    model.saveOpenAIKey(QStringLiteral("sk-openai"));
    model.setActiveModelId(QStringLiteral("gpt-4o-mini"));
    EXPECT_EQ(model.activeKey(), u"sk-openai");
    model.setActiveModelId(QStringLiteral("not-in-the-catalog"));
    EXPECT_EQ(model.activeKey(), u"sk-new");

    model.saveAnthropicKey(QStringLiteral("   "));
    EXPECT_TRUE(model.anthropicKey().isEmpty());
    EXPECT_FALSE(harness.keychain.items.contains(QStringLiteral("anthropic-api-key")));
    harness.settings().sync();
    for (const QString& key : harness.settings().allKeys())
        EXPECT_FALSE(harness.settings().value(key).toString().contains(QStringLiteral("sk-"))) << key.toStdString();
}

// The keychain answers after the model is made; a key the user saved or
// removed before that answer keeps what the user did.
TEST(AppModelKeys, AKeySavedBeforeTheKeychainAnswersIsKept)
{
    AppHarness harness;
    harness.keychain.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-stored"));
    harness.keychain.items.insert(QStringLiteral("openai-api-key"), QStringLiteral("sk-stored-openai"));
    AppModel& model = harness.start();
    model.saveAnthropicKey(QStringLiteral(" "));
    model.saveOpenAIKey(QStringLiteral("sk-typed"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.keychain.answered(); }));
    EXPECT_TRUE(model.anthropicKey().isEmpty());
    EXPECT_FALSE(harness.keychain.items.contains(QStringLiteral("anthropic-api-key")));
    EXPECT_EQ(model.openaiKey(), u"sk-typed");
}

TEST(AppModelOnboarding, FinishingSelectsTheFirstInstalledRowInCatalogOrder)
{
    AppHarness harness;
    harness.installFakeModel(QStringLiteral("medium-q5_0"));
    harness.installFakeModel(QStringLiteral("base-q5_1"));
    AppModel& model = harness.start();
    model.finishOnboarding();
    EXPECT_EQ(model.selectedModelId(), u"base-q5_1");
    EXPECT_FALSE(model.showOnboarding());
    QSettings reread(harness.root() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    EXPECT_EQ(reread.value(QStringLiteral("selectedModelId")).toString(), u"base-q5_1");
    EXPECT_TRUE(reread.value(QStringLiteral("onboardingDone")).toBool());
}

TEST(AppModelStaging, PendingItemsAndTheirStart)
{
    AppHarness harness;
    AppModel& model = harness.start();
    model.setErrorMessage(QStringLiteral("alt"));
    model.setInterviewActive(true);
    model.stage(QStringLiteral("/daten/Interview 3.m4a"));
    ASSERT_TRUE(model.pending());
    EXPECT_EQ(model.pending()->name, u"Interview 3.m4a");
    EXPECT_FALSE(model.errorMessage());
    EXPECT_FALSE(model.interviewActive());
    model.stage(QStringLiteral("/daten/a.mp3"), QString());
    EXPECT_EQ(model.pending()->name, QString()); // an empty display name counts

    model.stageRecording();
    model.startPending();
    EXPECT_FALSE(model.pending());
    EXPECT_TRUE(model.showRecorder());
    model.stageInterview();
    model.startPending();
    EXPECT_TRUE(model.interviewActive());
    model.startPending(); // nothing pending: nothing happens
    EXPECT_TRUE(model.interviewActive());
    // The model started the interview's recording: it ends with its buttons.
    ASSERT_TRUE(model.interviewSession());
    EXPECT_TRUE(model.interviewRecording());
    model.cancelInterview();

    harness.openChooser.answer = QStringLiteral("/daten/b.opus");
    model.openPanel();
    EXPECT_EQ(model.pending()->url, u"/daten/b.opus");
    EXPECT_EQ(harness.openChooser.lastExtensions.size(), 21);
    harness.openChooser.answer.reset();
    const QUuid before = model.pending()->id;
    model.openPanel();
    EXPECT_EQ(model.pending()->id, before);
}

TEST(AppModelTranscription, MissingModelSetsTheMessageAndStartsNothing)
{
    AppHarness harness;
    AppModel& model = harness.start();
    model.transcribe(harness.writeToneWav(QStringLiteral("a.wav"), 1.0));
    EXPECT_FALSE(model.isBusy());
    EXPECT_EQ(*model.errorMessage(), u"Modell Small ist nicht installiert. Bitte in den Einstellungen herunterladen.");
}

TEST(AppModelTranscription, AFileBecomesABundleAndTheFirstEntry)
{
    AppHarness harness;
    AppModel& model = harness.start();
    harness.installTestModel();
    model.setSelectedModelId(QStringLiteral("base-q5_1"));
    const QString audio = harness.writeToneWav(QStringLiteral("Ton.wav"), 3.0);
    QSignalSpy progress(&model, &AppModel::busyProgressChanged);

    model.stage(audio);
    model.startPending();
    EXPECT_TRUE(model.isBusy());
    model.stage(QStringLiteral("/anderes.wav")); // staging while busy does nothing
    EXPECT_FALSE(model.pending());
    ASSERT_TRUE(waitIdle(model));

    EXPECT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
    ASSERT_EQ(model.history().size(), 1);
    const HistoryItem& item = model.history().first();
    ASSERT_TRUE(model.current());
    EXPECT_EQ(model.current()->id, item.id);
    EXPECT_EQ(item.fileName, u"Ton.wav");
    ASSERT_TRUE(item.bundlePath);
    EXPECT_TRUE(QFile::exists(*item.bundlePath + QStringLiteral("/parlenta.json")));
    EXPECT_TRUE(QFile::exists(*item.audioPath));
    EXPECT_TRUE(QFile::exists(audio)); // the given file is neither moved nor deleted
    EXPECT_EQ(model.busyProgress(), 0.0);
    EXPECT_GT(model.busyElapsed(), 0.0);
    EXPECT_GE(progress.count(), 2);
    EXPECT_TRUE(harness.tempLeftovers().isEmpty()) << harness.tempLeftovers().join(u' ').toStdString();
}

TEST(AppModelTranscription, CancellingMidRunLeavesNoBundleNoFileAndNoMessage)
{
    AppHarness harness;
    AppModel& model = harness.start();
    harness.installTestModel();
    model.setSelectedModelId(QStringLiteral("base-q5_1"));
    const QString audio = harness.writeToneWav(QStringLiteral("lang.wav"), 90.0);
    QSignalSpy progress(&model, &AppModel::busyProgressChanged);
    model.transcribe(audio);
    ASSERT_TRUE(model.isBusy());
    // The recognizer's first report (0 %): decoded, loaded, recognizing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.count() > 1; }, kRunTimeoutMs));
    ASSERT_TRUE(model.isBusy());
    model.cancelTranscription();
    ASSERT_TRUE(waitIdle(model));
    EXPECT_FALSE(model.errorMessage());
    EXPECT_TRUE(model.history().isEmpty());
    EXPECT_FALSE(model.current());
    EXPECT_TRUE(bundleFolders(harness).isEmpty());
    EXPECT_TRUE(harness.tempLeftovers().isEmpty()) << harness.tempLeftovers().join(u' ').toStdString();
    model.cancelTranscription(); // no run: nothing happens
}

// Cancelling the task while the ffmpeg fallback converts ends that program:
// the task's own token reaches the process runner.
TEST(AppModelTranscription, CancellingWhileFfmpegConvertsTerminatesIt)
{
    AppHarness harness;
    AppModel& model = harness.start();
    harness.installTestModel();
    model.setSelectedModelId(QStringLiteral("base-q5_1"));
    // Notes its pid, then becomes a long sleep.
    const QString started = harness.root() + QStringLiteral("/started");
    const FakeFfmpeg ffmpeg(harness,
                            "echo $$ > '" + started.toUtf8() + ".tmp'\nmv '" + started.toUtf8() + ".tmp' '"
                                + started.toUtf8() + "'\nexec sleep 120");
    model.transcribe(ffmpeg.input());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(started); }, kRunTimeoutMs));
    QFile notes(started);
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(notes.readAll().trimmed().toInt());
    ASSERT_GT(pid, 0);

    model.cancelTranscription();
    ASSERT_TRUE(waitIdle(model));
    EXPECT_FALSE(model.errorMessage());
    EXPECT_TRUE(model.history().isEmpty());
    // Terminated and reaped.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(harness.tempLeftovers().isEmpty()) << harness.tempLeftovers().join(u' ').toStdString();
}

// Texts beyond ASCII from the worker reach the error message as they were
// written, also under the C locale: a program's message, a bundle store
// failure, and an exception of no room of ours (read as UTF-8).
TEST(AppModelTranscription, AWorkersTextsBeyondAsciiReachTheMessageIntact)
{
    const CLocale cLocale;
    enum class Source { Ffmpeg, BundleStore, Exception };
    const struct {
        const char* name;
        Source source;
        QString expected;
    } cases[] = {
        {"ffmpeg's message", Source::Ffmpeg,
         QStringLiteral("Audio konnte nicht nach 16 kHz konvertiert werden: Größe ungültig – ✓")},
        {"bundle store", Source::BundleStore,
         QStringLiteral("Das Transkript konnte nicht gespeichert werden: Datenträger „voll“ – ✓")},
        {"plain exception", Source::Exception,
         QStringLiteral("Das Transkript konnte nicht gespeichert werden: Schreibfehler: Größe ✓")},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        AppHarness harness;
        if (each.source == Source::BundleStore)
            harness.createBundle = [](const QString&, const QString&, const QDateTime&, const QString&,
                                      const TranscriptionResult&) -> LoadedBundle {
                throw BundleStoreError(QStringLiteral("Datenträger „voll“ – ✓"));
            };
        if (each.source == Source::Exception)
            harness.createBundle = [](const QString&, const QString&, const QDateTime&, const QString&,
                                      const TranscriptionResult&) -> LoadedBundle {
                throw std::runtime_error(QStringLiteral("Schreibfehler: Größe ✓").toStdString());
            };
        AppModel& model = harness.start();
        harness.installTestModel();
        model.setSelectedModelId(QStringLiteral("base-q5_1"));
        const FakeFfmpeg ffmpeg(harness, QStringLiteral("printf '%s\\n' 'Größe ungültig – ✓' >&2\nexit 1").toUtf8());
        model.transcribe(each.source == Source::Ffmpeg ? ffmpeg.input()
                                                       : harness.writeToneWav(QStringLiteral("a.wav"), 1.0));
        ASSERT_TRUE(waitIdle(model));
        EXPECT_EQ(model.errorMessage(), each.expected);
    }
}

TEST(AppModelTranscription, UndecodableFileAndBrokenModelShowTheirMessages)
{
    AppHarness harness;
    AppModel& model = harness.start();
    harness.installTestModel();
    model.setSelectedModelId(QStringLiteral("base-q5_1"));
    const QString junk = harness.root() + QStringLiteral("/kaputt.mp3");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    model.transcribe(junk);
    ASSERT_TRUE(waitIdle(model));
    ASSERT_TRUE(model.errorMessage());
    EXPECT_TRUE(model.errorMessage()->startsWith(u"Audio konnte nicht nach 16 kHz konvertiert werden: "));
    EXPECT_TRUE(model.history().isEmpty());

    harness.installFakeModel(QStringLiteral("medium-q5_0"));
    model.setSelectedModelId(QStringLiteral("medium-q5_0"));
    model.transcribe(harness.writeToneWav(QStringLiteral("a.wav"), 1.0));
    ASSERT_TRUE(waitIdle(model));
    EXPECT_EQ(*model.errorMessage(), u"Transkription fehlgeschlagen: Modell konnte nicht geladen werden");
}

TEST(AppModelTranscription, UnwritableLibraryGivesAnUnsavedEntryAndSaysWhy)
{
    AppHarness harness;
    // A file where the library folder should be: no bundle can be made.
    QFile blocker(harness.bundleRoot());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppModel& model = harness.start();
    harness.installTestModel();
    model.setSelectedModelId(QStringLiteral("base-q5_1"));
    model.transcribe(harness.writeToneWav(QStringLiteral("a.wav"), 2.0), QStringLiteral("Gespräch"));
    ASSERT_TRUE(waitIdle(model));
    ASSERT_TRUE(model.errorMessage());
    EXPECT_TRUE(model.errorMessage()->startsWith(u"Das Transkript konnte nicht gespeichert werden: "))
        << model.errorMessage()->toStdString();
    ASSERT_EQ(model.history().size(), 1);
    EXPECT_FALSE(model.history().first().bundlePath);
    EXPECT_FALSE(model.history().first().audioPath);
    EXPECT_EQ(model.current()->fileName, u"Gespräch");
}

TEST(AppModelHistory, UpdateDeleteAndCorrectionsReachTheBundle)
{
    AppHarness harness;
    const QString audio = storeOldAndNew(harness);
    AppModel& model = harness.start();
    ASSERT_EQ(model.history().size(), 2);
    EXPECT_EQ(model.history().at(0).fileName, u"Neu");
    const HistoryItem newer = model.history().at(0);
    const HistoryItem older = model.history().at(1);
    model.setCurrent(newer);

    Correction rule;
    rule.from = QStringLiteral("Welt");
    rule.to = QStringLiteral("Erde");
    model.addCorrection(newer, rule);
    EXPECT_EQ(model.history().at(0).corrections.size(), 1);
    EXPECT_EQ(model.current()->corrections.size(), 1); // mirrored into current
    model.waitForWorkers();
    const auto reloaded = BundleStore::list(harness.bundleRoot());
    ASSERT_EQ(reloaded.size(), 2);
    EXPECT_EQ(HistoryItem::fromBundle(reloaded.at(0)).corrections.size(), 1);

    model.removeCorrection(newer, rule.id);
    EXPECT_TRUE(model.current()->corrections.isEmpty());
    model.waitForWorkers();
    EXPECT_FALSE(BundleStore::list(harness.bundleRoot()).at(0).data.corrections.has_value());

    model.deleteItem(older); // not current: current stays
    EXPECT_TRUE(model.current());
    model.deleteItem(newer);
    EXPECT_FALSE(model.current());
    EXPECT_TRUE(model.history().isEmpty());
    model.waitForWorkers();
    EXPECT_TRUE(bundleFolders(harness).isEmpty());
    EXPECT_TRUE(QFile::exists(audio));
}

TEST(AppModelHistory, AChangeOfOneEntryIsOneSignalWithItsIdAndOneCopy)
{
    AppHarness harness;
    storeOldAndNew(harness);
    AppModel& model = harness.start();
    ASSERT_EQ(model.history().size(), 2);
    const QString newer = model.history().at(0).id;
    const QString older = model.history().at(1).id;
    const HistoryItem outside
        = HistoryItem::unsaved(QStringLiteral("Notiz"), QDateTime::currentDateTime(), model.history().at(0).result);

    enum class Current { Newer, Outside };
    struct Case {
        const char* name;
        Current current;
        QString changed;
        bool found;
    };
    const Case cases[] = {
        {"the current entry, in the history", Current::Newer, newer, true},
        {"a history entry that is not current", Current::Newer, older, true},
        {"the current entry outside the history", Current::Outside, outside.id, true},
        {"an id nobody has", Current::Newer, QStringLiteral("/nirgends"), false},
    };
    for (const Case& c : cases) {
        model.setCurrent(c.current == Current::Newer ? model.history().at(0) : outside);
        const qsizetype before = model.item(c.changed) ? model.item(c.changed)->corrections.size() : 0;
        QSignalSpy items(&model, &AppModel::itemChanged);
        QSignalSpy currents(&model, &AppModel::currentChanged);
        QSignalSpy lists(&model, &AppModel::historyChanged);
        Correction rule;
        rule.from = QStringLiteral("Welt");
        model.updateItem(c.changed, [&](HistoryItem& entry) { entry.corrections.append(rule); });

        ASSERT_EQ(items.count(), c.found ? 1 : 0) << c.name;
        if (c.found) {
            EXPECT_EQ(items.at(0).at(0).toString(), c.changed) << c.name;
            EXPECT_EQ(model.item(c.changed)->corrections.size(), before + 1) << c.name;
        }
        EXPECT_EQ(currents.count(), 0) << c.name;
        EXPECT_EQ(lists.count(), 0) << c.name;
        // The current entry reads the same one copy.
        ASSERT_TRUE(model.current()) << c.name;
        EXPECT_EQ(model.current()->corrections, model.item(model.current()->id)->corrections) << c.name;
    }
    EXPECT_EQ(model.history().size(), 2); // the entry outside stays outside

    // A stale copy handed back to setCurrent shows the history's entry as it is now.
    const HistoryItem stale = model.history().at(1);
    model.updateItem(older, [](HistoryItem& entry) { entry.speakerText = QStringLiteral("Sprecher 1: Hallo"); });
    model.setCurrent(stale);
    ASSERT_TRUE(model.current());
    EXPECT_EQ(model.current()->speakerText, QStringLiteral("Sprecher 1: Hallo"));

    // Another value for the entry outside the history is a change of it.
    model.setCurrent(outside);
    HistoryItem renamed = outside;
    renamed.speakerText = QStringLiteral("Sprecher 1: Notiz");
    QSignalSpy items(&model, &AppModel::itemChanged);
    model.setCurrent(renamed);
    ASSERT_EQ(items.count(), 1);
    EXPECT_EQ(items.at(0).at(0).toString(), outside.id);
    EXPECT_EQ(model.current()->speakerText, renamed.speakerText);
}

TEST(AppModelHistory, ReTranscribeStagesTheStoredAudioOrSaysItIsGone)
{
    AppHarness harness;
    AppModel& model = harness.start();
    HistoryItem item = HistoryItem::unsaved(QStringLiteral("Vortrag"), QDateTime::currentDateTime(), {});
    item.audioPath = harness.writeToneWav(QStringLiteral("v.wav"), 0.2);
    model.reTranscribe(item);
    ASSERT_TRUE(model.pending());
    EXPECT_EQ(model.pending()->name, u"Vortrag");
    QFile::remove(*item.audioPath);
    model.reTranscribe(item);
    EXPECT_EQ(*model.errorMessage(), loc::tr("Audiodatei nicht gefunden."));
}
