// The AI refinement of an entry through the application model, against the
// loopback stand-in of both services: what is sent for which entry, when
// nothing is sent, and where an answer or a failure ends up (the entry, its
// bundle document, the error alert, the settings sheet).
#include "aimodels.h"
#include "aitext.h"
#include "appharness.h"
#include "bundlestore.h"
#include "fakeaiservice.h"
#include "smoothingerror.h"

#include "testfiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int kWaitMs = 30000;

const QString kAnthropicKey = QStringLiteral("sk-ant-refine");
const QString kOpenaiKey = QStringLiteral("sk-openai-refine");
const QString kRecognized = QStringLiteral("Hallo Welt, das ist die Sitzung von heute.");
const QString kSpoken = QStringLiteral("Sprecher 1: Hallo Welt.\nSprecher 2: Das ist die Sitzung von heute.");

std::optional<BundleData> storedDocument(const QString& folder)
{
    return BundleStore::decode(readAll(folder + QStringLiteral("/parlenta.json")));
}

class RefinementTest : public ::testing::Test {
protected:
    void SetUp() override { service.configure(harness.settings()); }

    // A stored transcript of kRecognized; with speaker text, AI versions and
    // a rule that would change "Welt" when asked for.
    QString store(const QString& name, const std::optional<QString>& speakerText = std::nullopt,
                  const QMap<int, QString>& levels = {}, bool withCorrection = false)
    {
        TranscriptionResult result;
        result.fullText = kRecognized;
        result.segments = {TranscriptSegment{QUuid::createUuid(), 0, 2400, kRecognized, {}}};
        result.language = QStringLiteral("de");
        const QString audio = harness.writeToneWav(name + QStringLiteral(".wav"), 0.2);
        const QString folder
            = BundleStore::create(harness.bundleRoot(), name, QDateTime::currentDateTime(), audio, result).folder;
        if (speakerText) {
            EXPECT_TRUE(BundleStore::saveSpeakerText(folder, *speakerText).ok());
        }
        for (auto level = levels.cbegin(); level != levels.cend(); ++level) {
            EXPECT_TRUE(BundleStore::saveSmoothed(folder, level.key(), level.value()).ok());
        }
        if (withCorrection) {
            Correction rule;
            rule.from = QStringLiteral("Welt");
            rule.to = QStringLiteral("Erde");
            EXPECT_TRUE(BundleStore::saveCorrections(folder, {rule}).ok());
        }
        return folder;
    }

    AppModel& start()
    {
        AppModel& model = harness.start();
        model.setAnthropicKey(kAnthropicKey);
        model.setOpenaiKey(kOpenaiKey);
        return model;
    }

    // Waits until no refinement of the entry runs.
    bool waitRefined(const QString& id)
    {
        return QTest::qWaitFor(
            [&] {
                const HistoryItem* entry = harness.model().item(id);
                return entry && !entry->smoothingLevel;
            },
            kWaitMs);
    }

    FakeAIService service; // outlives the model, whose requests it serves
    AppHarness harness;
};

} // namespace

TEST_F(RefinementTest, WithoutAUsableKeyTheSettingsOpenAndNothingIsSent)
{
    const QString folder = store(QStringLiteral("Sitzung"));
    AppModel& model = start();
    service.answerText(QStringLiteral("Geglättet."));
    struct Case {
        const char* name;
        QString activeModelId;
        QString anthropicKey;
        QString openaiKey;
    };
    const Case cases[] = {
        {"no key at all", QStringLiteral("claude-opus-5"), QString(), QString()},
        {"only the other provider's key", QStringLiteral("gpt-4o"), kAnthropicKey, QString()},
        {"a key that would break its header apart", QStringLiteral("claude-opus-5"),
         QStringLiteral("sk-ant\r\nX-Injected: 1"), kOpenaiKey},
    };
    for (const Case& c : cases) {
        model.setActiveModelId(c.activeModelId);
        model.setAnthropicKey(c.anthropicKey);
        model.setOpenaiKey(c.openaiKey);
        model.setErrorMessage(std::nullopt);
        model.setShowSettings(false);
        QSignalSpy changes(&model, &AppModel::itemChanged);

        model.smooth(*model.item(folder), 2);
        EXPECT_EQ(model.errorMessage(),
                  QStringLiteral("Kein API-Key für den gewählten Anbieter hinterlegt. Bitte in "
                                 "den Einstellungen eintragen."))
            << c.name;
        EXPECT_TRUE(model.showSettings()) << c.name;
        EXPECT_FALSE(model.item(folder)->smoothingLevel) << c.name;
        EXPECT_EQ(changes.count(), 0) << c.name;
    }

    // With a key the same call goes out: the one request the service sees.
    model.setActiveModelId(QStringLiteral("claude-opus-5"));
    model.setAnthropicKey(kAnthropicKey);
    model.setErrorMessage(std::nullopt);
    model.smooth(*model.item(folder), 2);
    ASSERT_TRUE(waitRefined(folder));
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(service.requests().size(), 1);
    EXPECT_EQ(model.item(folder)->smoothed.value(2), QStringLiteral("Geglättet."));
}

TEST_F(RefinementTest, ASecondCallWhileOneRunsChangesNothing)
{
    const QString folder = store(QStringLiteral("Sitzung"));
    AppModel& model = start();
    // The answer trickles in, so the run is still going while the test calls again.
    service.answer([](const SeenRequest& request, int) {
        FakeHttpResponse response
            = FakeAIService::json(FakeAIService::reply(FakeAIService::apiOf(request.raw), QStringLiteral("Zwei.")));
        response.inPieces(16, 20);
        return response;
    });
    const HistoryItem before = *model.item(folder);

    model.smooth(before, 2);
    ASSERT_EQ(model.item(folder)->smoothingLevel, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requests().size() == 1; }, kWaitMs));

    QSignalSpy changes(&model, &AppModel::itemChanged);
    model.smooth(*model.item(folder), 2);
    model.smooth(*model.item(folder), 3);
    model.smooth(before, 1); // a copy from before the run knows nothing of it
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(model.item(folder)->smoothingLevel, 2);
    EXPECT_FALSE(model.errorMessage());

    ASSERT_TRUE(waitRefined(folder));
    EXPECT_EQ(model.item(folder)->smoothed.keys(), QList<qint64>{2});
    EXPECT_EQ(service.requests().size(), 1);
    EXPECT_FALSE(model.errorMessage());
}

TEST_F(RefinementTest, TheDocumentsTextGoesOutAsSpokenOrRecognizedWithoutCorrections)
{
    struct Case {
        const char* name;
        QString activeModelId;
        std::optional<QString> speakerText;
        QByteArray path;
    };
    const Case cases[] = {
        {"speaker text to Anthropic", QStringLiteral("claude-sonnet-5"), kSpoken, "/v1/messages"},
        {"recognized text to OpenAI", QStringLiteral("gpt-4o-mini"), std::nullopt, "/v1/chat/completions"},
    };
    for (const Case& c : cases)
        store(QString::fromLatin1(c.name), c.speakerText, {}, true);
    AppModel& model = start();
    service.answerText(QStringLiteral("Überarbeitet."));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.server().clearRequests();
        const HistoryItem* listed = nullptr;
        for (const HistoryItem& entry : model.history()) {
            if (entry.fileName == QString::fromLatin1(c.name))
                listed = &entry;
        }
        ASSERT_NE(listed, nullptr);
        // As the list holds it: its text not read yet.
        const HistoryItem copy = *listed;
        ASSERT_FALSE(copy.isRead());
        model.setActiveModelId(c.activeModelId);

        model.smooth(copy, 2);
        ASSERT_TRUE(waitRefined(copy.id));
        ASSERT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
        const QList<SeenRequest> seen = service.requests();
        ASSERT_EQ(seen.size(), 1);
        const SeenRequest& request = seen.at(0);
        EXPECT_EQ(request.raw.path, c.path);
        EXPECT_EQ(request.body.value(QStringLiteral("model")).toString(), c.activeModelId);
        EXPECT_EQ(request.system(), AIText::systemPrompt(2, c.speakerText.has_value()));
        EXPECT_EQ(request.user(), c.speakerText.value_or(kRecognized)); // "Welt" as recognized
        if (c.path == "/v1/messages") {
            EXPECT_EQ(request.raw.header("x-api-key"), kAnthropicKey.toUtf8());
            EXPECT_TRUE(request.raw.header("authorization").isEmpty());
        } else {
            EXPECT_EQ(request.raw.header("authorization"), "Bearer " + kOpenaiKey.toUtf8());
        }
        EXPECT_EQ(model.item(copy.id)->smoothed.value(2), QStringLiteral("Überarbeitet."));
    }
}

TEST_F(RefinementTest, AnAnswerReplacesItsLevelInTheEntryAndInTheBundle)
{
    const QString folder = store(QStringLiteral("Sitzung"), kSpoken,
                                 {{1, QStringLiteral("Eins, wie es war.")}, {2, QStringLiteral("Zwei, alt.")}}, true);
    const QString other = store(QStringLiteral("Anderes"));
    AppModel& model = start();
    service.answerText(QStringLiteral("Zwei, neu."));
    // Not the entry on screen: its history entry changes all the same.
    model.setCurrent(*model.item(other));
    const std::optional<BundleData> before = storedDocument(folder);
    ASSERT_TRUE(before);

    model.smooth(*model.item(folder), 2);
    EXPECT_EQ(model.item(folder)->smoothingLevel, 2);
    ASSERT_TRUE(waitRefined(folder));
    EXPECT_FALSE(model.errorMessage());
    const QMap<qint64, QString> expected{{1, QStringLiteral("Eins, wie es war.")}, {2, QStringLiteral("Zwei, neu.")}};
    EXPECT_EQ(model.item(folder)->smoothed, expected);
    EXPECT_EQ(model.current()->id, other);
    EXPECT_TRUE(model.current()->smoothed.isEmpty());

    model.waitForWorkers();
    QCoreApplication::sendPostedEvents();
    const std::optional<BundleData> after = storedDocument(folder);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->smoothed,
              (QMap<QString, QString>{{QStringLiteral("1"), QStringLiteral("Eins, wie es war.")},
                                      {QStringLiteral("2"), QStringLiteral("Zwei, neu.")}}));
    // Only the version changed, and the document was replaced whole: no
    // temporary file is left beside it.
    BundleData unchanged = *after;
    unchanged.smoothed = before->smoothed;
    EXPECT_EQ(unchanged, *before);
    EXPECT_EQ(folderEntries(folder), (QStringList{QStringLiteral("audio.wav"), QStringLiteral("parlenta.json")}));
    EXPECT_FALSE(model.errorMessage());
}

// The hosts are read from the settings when a refinement starts: hosts
// changed after one refinement take the next, for either provider.
TEST_F(RefinementTest, EachRefinementGoesToTheHostsTheSettingsNameWhenItStarts)
{
    const QString folder = store(QStringLiteral("Sitzung"));
    AppModel& model = start();
    service.answerText(QStringLiteral("Erste."));
    model.smooth(*model.item(folder), 1);
    ASSERT_TRUE(waitRefined(folder));
    ASSERT_EQ(service.requests().size(), 1);

    for (const QString& activeModelId : {QStringLiteral("claude-opus-5"), QStringLiteral("gpt-4o")}) {
        SCOPED_TRACE(activeModelId.toStdString());
        FakeAIService moved;
        moved.answerText(activeModelId);
        moved.configure(harness.settings());
        model.setActiveModelId(activeModelId);
        model.smooth(*model.item(folder), 2);
        ASSERT_TRUE(waitRefined(folder));
        EXPECT_FALSE(model.errorMessage());
        EXPECT_EQ(moved.requests().size(), 1);
        EXPECT_EQ(model.item(folder)->smoothed.value(2), activeModelId);
    }
    EXPECT_EQ(service.requests().size(), 1);
}

TEST_F(RefinementTest, AFailureKeepsEveryVersionAndShowsItsText)
{
    const QString folder = store(QStringLiteral("Sitzung"), std::nullopt, {{2, QStringLiteral("Zwei, alt.")}});
    AppModel& model = start();
    struct Case {
        const char* name;
        FakeHttpResponse response;
        QString message;
    };
    const Case cases[] = {
        {"a server error with its message",
         FakeAIService::json(QByteArrayLiteral(R"({"error":{"type":"overloaded","message":"Überlastet"}})"), 529),
         QStringLiteral("API-Fehler (529): Überlastet")},
        {"a key the service refuses", FakeAIService::json(QByteArrayLiteral(R"({"error":{"message":"bad"}})"), 401),
         QStringLiteral("API-Key ungültig (401). Bitte in den Einstellungen prüfen.")},
        {"an answer cut off at its length limit",
         FakeAIService::json(FakeAIService::anthropicReply(QStringLiteral("Zwei, halb"), QStringLiteral("max_tokens"))),
         QStringLiteral("Die Antwort der KI wurde abgeschnitten (Längengrenze erreicht).")},
    };
    const QByteArray document = readAll(folder + QStringLiteral("/parlenta.json"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeHttpResponse response = c.response;
        service.answer([response](const SeenRequest&, int) { return response; });
        model.setErrorMessage(std::nullopt);

        for (const int level : {2, 3}) {
            model.smooth(*model.item(folder), level);
            ASSERT_TRUE(waitRefined(folder));
            EXPECT_EQ(model.errorMessage(), c.message) << "level " << level;
            EXPECT_EQ(model.item(folder)->smoothed, (QMap<qint64, QString>{{2, QStringLiteral("Zwei, alt.")}}));
        }
        model.waitForWorkers();
        EXPECT_EQ(readAll(folder + QStringLiteral("/parlenta.json")), document);
    }
}

TEST_F(RefinementTest, AnUnsavedEntryKeepsItsVersionInMemory)
{
    AppModel& model = start();
    service.answerText(QStringLiteral("Eins."));
    TranscriptionResult result;
    result.fullText = kRecognized;
    model.setCurrent(HistoryItem::unsaved(QStringLiteral("Notiz"), QDateTime::currentDateTime(), result));
    const QString id = model.current()->id;

    model.smooth(*model.current(), 1);
    ASSERT_TRUE(waitRefined(id));
    model.waitForWorkers();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(model.current()->smoothed, (QMap<qint64, QString>{{1, QStringLiteral("Eins.")}}));
    EXPECT_EQ(service.requests().at(0).user(), kRecognized);
    EXPECT_TRUE(QDir(harness.bundleRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(RefinementTest, AVersionThatCannotBeStoredStaysInMemoryAndIsReported)
{
    const QString folder = store(QStringLiteral("Sitzung"));
    AppModel& model = start();
    // The document goes while the service answers.
    service.answer([&](const SeenRequest& request, int) {
        QFile::remove(folder + QStringLiteral("/parlenta.json"));
        return FakeAIService::json(FakeAIService::reply(FakeAIService::apiOf(request.raw), QStringLiteral("Drei.")));
    });

    model.smooth(*model.item(folder), 3);
    ASSERT_TRUE(waitRefined(folder));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.errorMessage().has_value(); }, kWaitMs));
    EXPECT_TRUE(model.errorMessage()->startsWith(QStringLiteral("Die Änderung konnte nicht gespeichert werden: ")))
        << model.errorMessage()->toStdString();
    EXPECT_EQ(model.item(folder)->smoothed.value(3), QStringLiteral("Drei."));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/parlenta.json")));
}

TEST_F(RefinementTest, AnEntryDeletedWhileItIsRefinedKeepsNothingAndNothingIsSaid)
{
    const QString deleted = store(QStringLiteral("Verworfen"));
    const QString kept = store(QStringLiteral("Behalten"));
    AppModel& model = start();
    service.answerText(QStringLiteral("Zwei."));

    model.smooth(*model.item(deleted), 2);
    model.deleteItem(*model.item(deleted));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requests().size() == 1; }, kWaitMs));
    // Started once the first request was answered: by the time it is done,
    // so is the first.
    model.smooth(*model.item(kept), 2);
    ASSERT_TRUE(waitRefined(kept));
    model.waitForWorkers();
    QCoreApplication::sendPostedEvents();
    model.waitForWorkers();
    EXPECT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
    EXPECT_FALSE(QFileInfo::exists(deleted));
    EXPECT_EQ(model.item(deleted), nullptr);
    EXPECT_EQ(model.item(kept)->smoothed.value(2), QStringLiteral("Zwei."));
}
