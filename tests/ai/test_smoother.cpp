// The refinement and the two AI speaker passes against the loopback stand-in:
// which requests go out for which text and level, how chunk answers are put
// together, when the renaming pass keeps its input, and how a pass ends.

#include "aitext.h"
#include "expectedprompts.h"
#include "fakeaiservice.h"
#include "graphemes.h"
#include "smoother.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

using Kind = SmoothingError::Kind;

const QString kKey = QStringLiteral("sk-test-key");
const AIModelRef kClaude{QStringLiteral("claude-x"), AIApi::anthropicMessages};
const AIModelRef kGpt{QStringLiteral("gpt-x"), AIApi::openaiChatCompletions};

FakeHttpResponse textReply(const SeenRequest& request, const QString& text)
{
    return FakeAIService::json(FakeAIService::reply(FakeAIService::apiOf(request.raw), text));
}

// "Satz 0001 ist hier." ... joined by blanks: 20 characters per sentence.
QString sentences(int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(QStringLiteral("Satz %1 ist hier.").arg(i, 4, 10, QChar(u'0')));
    return parts.join(u' ');
}

// Numbered speaker lines, the two speakers taking turns.
QString speakerLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("Sprecher %1: Das ist Beitrag %2, in dem erzählt wird, wie das Wetter in den "
                                    "Bergen war und was es zu essen gab")
                         .arg(i % 2 + 1)
                         .arg(i));
    return lines.join(u'\n');
}

// The chunk a request carries, without a carry-over prefix.
QString withoutPrefix(const QString& user)
{
    if (!user.startsWith(u'['))
        return user;
    const qsizetype end = user.indexOf(QStringLiteral("]\n\n"));
    return end < 0 ? user : user.mid(end + 3);
}

class SmootherTest : public ::testing::Test {
protected:
    FakeAIService service_;
    Smoother smoother_{service_.endpoints()};
};

} // namespace

TEST_F(SmootherTest, EachLevelSendsItsPromptAndAnswerBudget)
{
    struct Case {
        int level;
        bool speakerAware;
        QString system;
        int maxTokens;
    };
    using namespace ExpectedPrompts;
    const Case cases[] = {
        {1, false, kLevelOne + kTail, 8192},
        {2, false, kLevelTwo + kTail, 8192},
        {3, false, kLevelThree + kTail, 16384},
        {1, true, kLevelOne + kSpeakerParagraph + kTail, 8192},
        {2, true, kLevelTwo + kSpeakerParagraph + kTail, 8192},
        {3, true, kLevelThree + kSpeakerParagraph + kTail, 16384},
    };
    const QString text = QStringLiteral("\n  Sprecher 1: äh also ja.\nSprecher 2: Genau.  \n");
    for (const AIModelRef& model : {kClaude, kGpt}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(model.id.toStdString() + " level " + std::to_string(c.level)
                         + (c.speakerAware ? " speaker-aware" : ""));
            service_.server().clearRequests();
            service_.answer(
                [](const SeenRequest& request, int) { return textReply(request, QStringLiteral("\n Fertig. \n")); });
            ResultCatcher catcher;
            smoother_.smooth(text, kKey, model, c.level, c.speakerAware, catcher.callback());
            const std::optional<SmoothingResult> result = catcher.wait();
            ASSERT_TRUE(result && result->ok());
            EXPECT_EQ(result->text, QStringLiteral("Fertig."));

            const QList<SeenRequest> requests = service_.requests();
            ASSERT_EQ(requests.size(), 1);
            EXPECT_EQ(requests.first().raw.path, FakeAIService::path(model.api));
            EXPECT_EQ(requests.first().body.value(QStringLiteral("model")).toString(), model.id);
            EXPECT_EQ(requests.first().system(), c.system);
            EXPECT_EQ(requests.first().maxTokens(), c.maxTokens);
            // A text that fits one request goes out as it was given.
            EXPECT_EQ(requests.first().user(), text);
        }
    }
}

TEST_F(SmootherTest, LongTextsOfLevelsOneAndTwoGoInChunks)
{
    const QString exactly = sentences(450) + u'x'; // 9000 characters
    ASSERT_EQ(Graphemes::count(exactly), 9000);
    const QString twoHalves = QString(4499, u'a') + QStringLiteral(". ") + QString(4499, u'b') + u'.';

    struct Case {
        const char* name;
        QString text;
        int level;
        bool speakerAware;
        int requests;
        int maxTokens;
    };
    const Case cases[] = {
        {"level 1, exactly 9000 characters once trimmed", QStringLiteral(" \n") + exactly + QStringLiteral("\n\n"), 1,
         false, 1, 8192},
        {"level 2, 9001 characters", exactly + u'y', 2, false, 2, 8192},
        // 4500 + 4500 characters fit, the blank between them does not.
        {"level 1, two sentences of 4500 characters", twoHalves, 1, false, 2, 8192},
        {"level 1, a sentence of 20000 characters", QString(20000, u'a'), 1, false, 3, 8192},
        {"level 2, a long speaker text", speakerLines(200), 2, true, 3, 8192},
        {"level 3, any length", speakerLines(200), 3, true, 1, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAIService service;
        service.answer([](const SeenRequest& request, int index) {
            return textReply(request, QStringLiteral("Antwort %1").arg(index));
        });
        Smoother smoother(service.endpoints());
        ResultCatcher catcher;
        smoother.smooth(c.text, kKey, kClaude, c.level, c.speakerAware, catcher.callback());
        const std::optional<SmoothingResult> result = catcher.wait();
        ASSERT_TRUE(result && result->ok());

        const QList<SeenRequest> requests = service.requests();
        ASSERT_EQ(requests.size(), c.requests);
        QStringList answers;
        for (int i = 0; i < requests.size(); ++i) {
            answers.append(QStringLiteral("Antwort %1").arg(i));
            EXPECT_EQ(requests.at(i).maxTokens(), c.maxTokens);
            EXPECT_EQ(requests.at(i).system(), AIText::systemPrompt(c.level, c.speakerAware));
            if (c.requests > 1) {
                EXPECT_LE(Graphemes::count(requests.at(i).user()), 9000);
                // Lines reach the service as running text.
                EXPECT_FALSE(requests.at(i).user().contains(u'\n'));
            } else {
                EXPECT_EQ(requests.at(i).user(), c.text);
            }
        }
        // The chunk answers are joined by one blank line.
        EXPECT_EQ(result->text, answers.join(QStringLiteral("\n\n")));
    }
}

TEST_F(SmootherTest, TheFirstFailingRequestEndsThePass)
{
    struct Case {
        const char* name;
        std::function<void(Smoother&, const QString&, Smoother::Done)> start;
    };
    const Case cases[] = {
        {"smooth",
         [](Smoother& s, const QString& text, Smoother::Done done) {
             s.smooth(text, kKey, kGpt, 2, false, std::move(done));
         }},
        {"refineSpeakers",
         [](Smoother& s, const QString& text, Smoother::Done done) {
             s.refineSpeakers(text, kKey, kGpt, std::move(done));
         }},
        {"detectSpeakers",
         [](Smoother& s, const QString& text, Smoother::Done done) {
             s.detectSpeakers(text, kKey, kGpt, std::move(done));
         }},
    };
    const QString text = speakerLines(200); // three chunks
    ASSERT_EQ(AIText::chunk(text, 9000).size(), 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAIService service;
        service.answer([](const SeenRequest& request, int index) {
            if (index == 1)
                return FakeAIService::json(QByteArray(R"({"error":{"message":"overloaded"}})"), 529);
            return textReply(request, withoutPrefix(request.user()));
        });
        Smoother smoother(service.endpoints());
        ResultCatcher catcher;
        c.start(smoother, text, catcher.callback());
        const std::optional<SmoothingResult> result = catcher.wait();
        ASSERT_TRUE(result);
        ASSERT_FALSE(result->ok());
        EXPECT_EQ(result->error->description(), QStringLiteral("API-Fehler (529): overloaded"));
        EXPECT_EQ(service.requests().size(), 2);
        EXPECT_EQ(smoother.activeCount(), 0);
    }
}

TEST_F(SmootherTest, NoUsableKeySendsNothing)
{
    service_.answerText(QStringLiteral("x"));
    for (const QString& key : {QString(), QStringLiteral("sk-test\r\nX-Injected: 1"),
                               QStringLiteral("sk") + QChar(u'\0') + QStringLiteral("x")}) {
        for (int pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE(pass);
            ResultCatcher catcher;
            if (pass == 0)
                smoother_.smooth(QStringLiteral("Text."), key, kClaude, 1, false, catcher.callback());
            else if (pass == 1)
                smoother_.refineSpeakers(QStringLiteral("Sprecher 1: Text."), key, kClaude, catcher.callback());
            else
                smoother_.detectSpeakers(QStringLiteral("Text."), key, kGpt, catcher.callback());
            EXPECT_EQ(catcher.calls(), 0); // reported later, never from inside the call
            const std::optional<SmoothingResult> result = catcher.wait();
            ASSERT_TRUE(result && !result->ok());
            EXPECT_EQ(result->error->kind(), Kind::NoKey);
            EXPECT_EQ(result->error->description(),
                      QStringLiteral("Kein API-Key für den gewählten Anbieter hinterlegt. Bitte in den Einstellungen "
                                     "eintragen."));
        }
    }
    EXPECT_TRUE(service_.requests().isEmpty());
}

TEST_F(SmootherTest, RenamingCarriesTheLabelsOfEarlierAnswers)
{
    const QString text = speakerLines(200);
    const QStringList chunks = AIText::chunk(text, 9000);
    ASSERT_EQ(chunks.size(), 3);

    // The first answer names speaker 1; the later ones also speaker 2.
    QStringList answers;
    service_.answer([&answers](const SeenRequest& request, int index) {
        QString answer = withoutPrefix(request.user());
        answer.replace(QStringLiteral("Sprecher 1:"), QStringLiteral("\nAnna:"));
        if (index > 0)
            answer.replace(QStringLiteral("Sprecher 2:"), QStringLiteral("\nInterviewer:"));
        else
            answer.replace(QStringLiteral("Sprecher 2:"), QStringLiteral("\nSprecher 2:"));
        answers.append(answer.trimmed());
        return textReply(request, answer);
    });
    ResultCatcher catcher;
    smoother_.refineSpeakers(text, kKey, kClaude, catcher.callback());
    const std::optional<SmoothingResult> result = catcher.wait();
    ASSERT_TRUE(result && result->ok());

    const QList<SeenRequest> requests = service_.requests();
    ASSERT_EQ(requests.size(), 3);
    for (const SeenRequest& request : requests) {
        EXPECT_EQ(request.system(), ExpectedPrompts::kRenaming);
        EXPECT_EQ(request.maxTokens(), 8192);
    }
    EXPECT_EQ(requests.at(0).user(), chunks.at(0));
    EXPECT_EQ(
        requests.at(1).user(),
        QStringLiteral("[Bereits vergebene Sprecher-Bezeichnungen: Anna, Sprecher 2. Verwende exakt diese weiter, "
                       "wenn dieselbe Person spricht. Gib nur den bearbeiteten Abschnitt zurück.]\n\n")
            + chunks.at(1));
    EXPECT_EQ(
        requests.at(2).user(),
        QStringLiteral("[Bereits vergebene Sprecher-Bezeichnungen: Anna, Sprecher 2, Interviewer. Verwende exakt "
                       "diese weiter, wenn dieselbe Person spricht. Gib nur den bearbeiteten Abschnitt zurück.]\n\n")
            + chunks.at(2));
    // Joined by one line feed, not a blank line.
    EXPECT_EQ(result->text, answers.join(u'\n'));
    EXPECT_FALSE(result->text.contains(QStringLiteral("\n\n")));
}

TEST_F(SmootherTest, DetectionCarriesLabelsAndTakesAnswersAsTheyCome)
{
    const QString text = sentences(1000); // three chunks
    const QStringList chunks = AIText::chunk(text, 9000);
    ASSERT_EQ(chunks.size(), 3);
    service_.answer([](const SeenRequest& request, int index) {
        // Far fewer words than the chunk: no test holds it back.
        return textReply(request,
                         index == 0 ? QStringLiteral("Moderatorin: Kurz.\nGast: Ja.")
                                    : QStringLiteral("Gast: Weiter.\nDr. Müller: Gut."));
    });
    ResultCatcher catcher;
    smoother_.detectSpeakers(text, kKey, kGpt, catcher.callback());
    const std::optional<SmoothingResult> result = catcher.wait();
    ASSERT_TRUE(result && result->ok());
    EXPECT_EQ(result->text,
              QStringLiteral("Moderatorin: Kurz.\nGast: Ja.\nGast: Weiter.\nDr. Müller: Gut.\n"
                             "Gast: Weiter.\nDr. Müller: Gut."));

    const QList<SeenRequest> requests = service_.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests.at(0).system(), ExpectedPrompts::kDetection);
    EXPECT_EQ(requests.at(0).user(), chunks.at(0));
    EXPECT_EQ(requests.at(2).user(),
              QStringLiteral("[Bereits erkannte Sprecher aus vorherigen Abschnitten: Moderatorin, Gast, Dr. Müller. "
                             "Verwende exakt diese Bezeichnungen weiter, wenn dieselbe Person spricht. Gib nur den "
                             "gegliederten Text dieses Abschnitts zurück, ohne Kommentar.]\n\n")
                  + chunks.at(2));

    // One speaker: plain text comes back unchanged, whatever its length.
    service_.server().clearRequests();
    service_.answerText(QStringLiteral("Nur ein Satz."));
    ResultCatcher single;
    smoother_.detectSpeakers(QStringLiteral("Nur ein Satz, aber viel länger gesagt als geschrieben."), kKey, kClaude,
                             single.callback());
    const std::optional<SmoothingResult> plain = single.wait();
    ASSERT_TRUE(plain && plain->ok());
    EXPECT_EQ(plain->text, QStringLiteral("Nur ein Satz."));
}

TEST_F(SmootherTest, RenamingKeepsItsInputWhenAnAnswerDoesNotFit)
{
    const QString input = QStringLiteral("Sprecher 1: eins zwei drei\nSprecher 2: vier fünf sechs"); // 10 words
    struct Case {
        const char* name;
        QString input;
        FakeAIService::Handler handler;
        QString expected;
        int requests;
    };
    const auto answering = [](const QString& text) {
        return [text](const SeenRequest& request, int) { return textReply(request, text); };
    };
    const QString six = QStringLiteral("Anna: eins zwei\nBert: vier fünf");
    const QString fourteen
        = QStringLiteral("Anna Maier: eins zwei drei und\nBert Berger: vier fünf sechs und so weiter");
    const QString longText = speakerLines(200); // three chunks
    const Case cases[] = {
        {"exactly 0.6 of the words", input, answering(six), six, 1},
        {"exactly 1.4 of the words", input, answering(fourteen), fourteen, 1},
        {"half of the words", input, answering(QStringLiteral("Anna: eins\nBert: vier fünf")), input, 1},
        {"an input without words is still sent", QStringLiteral("  \n "), answering(QStringLiteral("Anna: Hallo")),
         QStringLiteral("  \n "), 1},
        {"a cut-off answer", input,
         [](const SeenRequest&, int) {
             return FakeAIService::json(
                 FakeAIService::anthropicReply(QStringLiteral("Anna: eins zwei drei"), QStringLiteral("max_tokens")));
         },
         input, 1},
        // One short chunk answer would drop a third of the text; the rest is not sent.
        {"a chunk answered with \"Verstanden.\"", longText,
         [](const SeenRequest& request, int index) {
             return textReply(request, index == 1 ? QStringLiteral("Verstanden.") : withoutPrefix(request.user()));
         },
         longText, 2},
        {"a chunk cut off", longText,
         [](const SeenRequest& request, int index) {
             if (index == 0)
                 return FakeAIService::json(
                     FakeAIService::anthropicReply(withoutPrefix(request.user()), QStringLiteral("max_tokens")));
             return textReply(request, withoutPrefix(request.user()));
         },
         longText, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAIService service;
        service.answer(c.handler);
        Smoother smoother(service.endpoints());
        ResultCatcher catcher;
        smoother.refineSpeakers(c.input, kKey, kClaude, catcher.callback());
        const std::optional<SmoothingResult> result = catcher.wait();
        ASSERT_TRUE(result && result->ok());
        EXPECT_EQ(result->text, c.expected);
        EXPECT_EQ(service.requests().size(), c.requests);
        if (c.requests == 1 && AIText::chunk(c.input, 9000).size() == 1) {
            EXPECT_EQ(service.requests().first().user(), c.input); // not trimmed
        }
    }
}

TEST_F(SmootherTest, CutOffAnswersFailRefinementAndDetection)
{
    service_.answer([](const SeenRequest& request, int) {
        if (FakeAIService::apiOf(request.raw) == AIApi::openaiChatCompletions)
            return FakeAIService::json(FakeAIService::openaiReply(QStringLiteral("Halb"), QStringLiteral("length")));
        return FakeAIService::json(FakeAIService::anthropicReply(QStringLiteral("Halb"), QStringLiteral("max_tokens")));
    });
    for (const AIModelRef& model : {kClaude, kGpt}) {
        ResultCatcher refined;
        smoother_.smooth(QStringLiteral("Ein Text."), kKey, model, 3, false, refined.callback());
        ResultCatcher detected;
        smoother_.detectSpeakers(QStringLiteral("Ein Text."), kKey, model, detected.callback());
        for (ResultCatcher* catcher : {&refined, &detected}) {
            const std::optional<SmoothingResult> result = catcher->wait();
            ASSERT_TRUE(result && !result->ok());
            EXPECT_EQ(result->error->kind(), Kind::Truncated);
            EXPECT_EQ(result->error->description(),
                      QStringLiteral("Die Antwort der KI wurde abgeschnitten (Längengrenze erreicht)."));
        }
    }
}

TEST_F(SmootherTest, AbortingAndDestroying)
{
    service_.answer([](const SeenRequest&, int) { return FakeHttpResponse::noAnswer(); });
    ResultCatcher catcher;
    const SmoothingHandle handle
        = smoother_.smooth(QStringLiteral("Text."), kKey, kClaude, 1, false, catcher.callback());
    ASSERT_TRUE(QTest::qWaitFor([this] { return service_.requests().size() == 1; }, 60000));
    EXPECT_TRUE(handle.isActive());
    handle.abort();
    EXPECT_EQ(catcher.calls(), 0);
    const std::optional<SmoothingResult> result = catcher.wait();
    ASSERT_TRUE(result && !result->ok());
    EXPECT_EQ(result->error->kind(), Kind::Network);
    EXPECT_TRUE(result->error->description().startsWith(QStringLiteral("Netzwerkfehler: ")));
    EXPECT_FALSE(handle.isActive());
    handle.abort(); // nothing once ended
    QTest::qWait(50);
    EXPECT_EQ(catcher.calls(), 1);

    ResultCatcher dropped;
    {
        Smoother smoother(service_.endpoints());
        smoother.refineSpeakers(QStringLiteral("Sprecher 1: Text."), kKey, kGpt, dropped.callback());
        ASSERT_TRUE(QTest::qWaitFor([this] { return service_.requests().size() == 2; }, 60000));
        EXPECT_EQ(smoother.activeCount(), 1);
    }
    QTest::qWait(50);
    EXPECT_EQ(dropped.calls(), 0);

    // A callback may let the Smoother go and start nothing more.
    service_.answerText(QStringLiteral("Fertig."));
    auto owned = std::make_unique<Smoother>(service_.endpoints());
    bool called = false;
    owned->smooth(QStringLiteral("Text."), kKey, kClaude, 2, false, [&owned, &called](const SmoothingResult& done) {
        EXPECT_TRUE(done.ok());
        called = true;
        owned.reset();
    });
    ASSERT_TRUE(QTest::qWaitFor([&called] { return called; }, 60000));
    EXPECT_EQ(owned, nullptr);
}

TEST_F(SmootherTest, DroppingAllEndsEveryPassWithoutACallback)
{
    // A pass waiting for its answer: aborted, never reported.
    service_.answer([](const SeenRequest&, int) { return FakeHttpResponse::noAnswer(); });
    ResultCatcher waiting;
    const SmoothingHandle handle
        = smoother_.smooth(QStringLiteral("Text."), kKey, kClaude, 1, false, waiting.callback());
    ASSERT_TRUE(QTest::qWaitFor([this] { return service_.requests().size() == 1; }, 60000));
    smoother_.dropAll();
    EXPECT_FALSE(handle.isActive());
    EXPECT_EQ(smoother_.activeCount(), 0);

    // Two passes whose results are on their way: the first callback drops
    // the other's result, which has ended but is not delivered yet.
    int calls = 0;
    const auto dropOthers = [this, &calls](const SmoothingResult&) {
        ++calls;
        smoother_.dropAll();
    };
    smoother_.smooth(QStringLiteral("Text."), QString(), kClaude, 1, false, dropOthers);
    smoother_.smooth(QStringLiteral("Text."), QString(), kClaude, 1, false, dropOthers);
    ASSERT_TRUE(QTest::qWaitFor([&calls] { return calls > 0; }, 60000));
    // Whatever was still on its way is a posted call (the second pass's end,
    // then its delivery): hand every one of them over before looking.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(waiting.calls(), 0);

    // Passes started afterwards run as before.
    service_.answerText(QStringLiteral("Fertig."));
    ResultCatcher later;
    smoother_.smooth(QStringLiteral("Text."), kKey, kClaude, 1, false, later.callback());
    const std::optional<SmoothingResult> result = later.wait();
    ASSERT_TRUE(result && result->ok());
    EXPECT_EQ(result->text, QStringLiteral("Fertig."));
}

TEST_F(SmootherTest, NothingAServiceSetsGoesBackToIt)
{
    // A cookie from one reply is not stored and not sent with the next request.
    service_.answer([](const SeenRequest& request, int) {
        return textReply(request, QStringLiteral("Fertig.")).header("Set-Cookie", "session=abc; Path=/");
    });
    for (int pass = 0; pass < 2; ++pass) {
        ResultCatcher catcher;
        smoother_.smooth(QStringLiteral("Text."), kKey, kClaude, 1, false, catcher.callback());
        const std::optional<SmoothingResult> result = catcher.wait();
        ASSERT_TRUE(result && result->ok());
    }
    const QList<SeenRequest> requests = service_.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests.at(1).raw.header("Cookie").isEmpty());
}
