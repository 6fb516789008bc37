// From a file to its speakers on screen, with every real part: the random
// test model transcribes two espeak-ng voices joined with sox, the setup
// card's speaker option sends the new transcript to the real sherpa-diarize on
// the synthetic models, the speaker text lands in the bundle document, and the
// result view shows it as speaker turns.
#include "appharness.h"
#include "bundlestore.h"
#include "diarizationmodels.h"
#include "fakeaiservice.h"
#include "fakeplaybackdevice.h"
#include "resultview.h"
#include "speakercontrol.h"
#include "transcripttextview.h"

#include "testfiles.h"
#include "voices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

using ResultContent::ViewChoice;

// The label blocks of the speaker view ("Sprecher 1:", ...), in order.
QStringList labelBlocks(const ResultView& view)
{
    QStringList labels;
    for (QTextBlock block = view.textView()->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().endsWith(u':'))
            labels << block.text();
    }
    return labels;
}

} // namespace

TEST(SpeakersEndToEnd, ATranscriptWithTheSpeakerOptionShowsItsSpeakerTurns)
{
    FakeAIService service; // outlives the model, whose requests it serves
    AppHarness harness;
    service.configure(harness.settings());
    AppModel& model = harness.start();
    harness.installTestModel();
    model.setSelectedModelId(QStringLiteral("base-q5_1"));
    const DiarizationModels::Files models = DiarizationModels::files(harness.modelsDir());
    QDir().mkpath(QFileInfo(models.seg).path());
    const QString synthetic = QStringLiteral(PARLENTA_DIARIZATION_TEST_MODELS);
    ASSERT_TRUE(QFile::copy(synthetic + QStringLiteral("/segmentation.onnx"), models.seg));
    ASSERT_TRUE(QFile::copy(synthetic + QStringLiteral("/embedding.onnx"), models.emb));

    const auto [english, german] = writeTwoVoices(harness.root());
    const QString joined = harness.root() + QStringLiteral("/Gespräch.wav");
    runTool(QStringLiteral("sox"), {english, german, joined});

    model.setSpeakerDetection(true);
    model.setSpeakerCount(2);
    model.transcribe(joined);
    ASSERT_TRUE(waitIdle(model));
    ASSERT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
    ASSERT_EQ(model.history().size(), 1);
    const QString id = model.history().at(0).id;

    ResultView view(model, id, std::make_unique<FakePlaybackDevice>());
    view.resize(900, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const HistoryItem* entry = model.item(id);
            return entry && !entry->speakerBusy && entry->speakerText;
        },
        kRunTimeoutMs));
    ASSERT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
    const QString speakerText = *model.item(id)->speakerText;
    const QStringList lines = speakerText.split(u'\n');
    ASSERT_EQ(lines.size(), 2) << speakerText.toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("Sprecher 1: "))) << speakerText.toStdString();
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("Sprecher 2: "))) << speakerText.toStdString();
    EXPECT_TRUE(service.requests().isEmpty()); // no key, no AI

    // The new speaker text switches the view to its turns.
    EXPECT_EQ(view.selectedView(), ViewChoice::speakers());
    EXPECT_EQ(labelBlocks(view), (QStringList{QStringLiteral("Sprecher 1:"), QStringLiteral("Sprecher 2:")}));
    model.waitForWorkers();
    const std::optional<BundleData> stored = BundleStore::decode(readAll(id + QStringLiteral("/parlenta.json")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->speakerText, speakerText);

    // With a key the AI names the two voices; the control starts the run again.
    QString named = speakerText;
    named.replace(QStringLiteral("Sprecher 1:"), QStringLiteral("Anna:"));
    named.replace(QStringLiteral("Sprecher 2:"), QStringLiteral("Ben:"));
    service.answerText(named);
    model.setActiveModelId(QStringLiteral("claude-opus-5"));
    model.setAnthropicKey(QStringLiteral("sk-ant-end-to-end"));
    QPushButton* again = view.speakerControl()->button();
    ASSERT_EQ(again->text(), QStringLiteral("Neu erkennen"));
    QTest::mouseClick(again, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.item(id)->speakerBusy; }, kRunTimeoutMs));
    ASSERT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_TRUE(service.requests().at(0).user().contains(speakerText));
    EXPECT_EQ(model.item(id)->speakerText, named);
    EXPECT_EQ(labelBlocks(view), (QStringList{QStringLiteral("Anna:"), QStringLiteral("Ben:")}));
    model.waitForWorkers();
    EXPECT_EQ(BundleStore::decode(readAll(id + QStringLiteral("/parlenta.json")))->speakerText, named);
}
