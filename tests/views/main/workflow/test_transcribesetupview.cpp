// The setup card: its controls write their settings at once, its start button
// makes sure an installed model is selected and starts the staged item, and
// without an installed model it only offers the way to the settings.
#include "workflowfixture.h"

#include "apppaths.h"
#include "elidinglabel.h"
#include "transcribesetupview.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

class SetupViewTest : public WorkflowTest {
protected:
    std::unique_ptr<TranscribeSetupView> showCard(const PendingItem& item)
    {
        auto view = std::make_unique<TranscribeSetupView>(harness.model(), item);
        view->resize(760, 620);
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        return view;
    }
};

TEST_F(SetupViewTest, FileCardStoresEachChoiceAndStartsTheRun)
{
    harness.installTestModel();
    AppModel& model = harness.start();
    const QString wav = harness.writeToneWav(QStringLiteral("Interview mit Anna.wav"), 1.0);
    model.stage(wav);
    ASSERT_TRUE(model.pending());
    auto view = showCard(*model.pending());

    EXPECT_EQ(child<QLabel>(view.get(), QStringLiteral("setupTitle"))->text(),
              QStringLiteral("Bereit zum Transkribieren"));
    EXPECT_EQ(child<ElidingLabel>(view.get(), QStringLiteral("setupSubtitle"))->text(),
              QStringLiteral("Interview mit Anna.wav"));
    EXPECT_EQ(model.selectedModelId(), QStringLiteral("base-q5_1")) << "the one installed model is selected";
    expectNamedControls(view.get());

    // The model picker lists only installed models.
    auto* modelPicker = child<QComboBox>(view.get(), QStringLiteral("modelPicker"));
    ASSERT_EQ(modelPicker->count(), 1);
    EXPECT_EQ(modelPicker->itemText(0), QStringLiteral("Base · 57 MB"));

    choose(child<QComboBox>(view.get(), QStringLiteral("languagePicker")), QStringLiteral("en"));
    EXPECT_EQ(model.language(), QStringLiteral("en"));
    EXPECT_EQ(setting(AppModel::kTranscribeLanguage).toString(), QStringLiteral("en"));

    // The speaker count shows only while detection is on.
    auto* countRow = child<QComboBox>(view.get(), QStringLiteral("speakerCountPicker"));
    auto* detection = child<QAbstractButton>(view.get(), QStringLiteral("speakerDetectionSwitch"));
    EXPECT_EQ(detection->accessibleName(), QStringLiteral("Sprechererkennung"));
    EXPECT_FALSE(countRow->isVisible());
    click(detection);
    EXPECT_TRUE(setting(AppModel::kSpeakerDetection).toBool());
    EXPECT_TRUE(countRow->isVisible());
    QStringList counts;
    for (int i = 0; i < countRow->count(); ++i)
        counts << countRow->itemText(i);
    EXPECT_EQ(counts,
              (QStringList{QStringLiteral("Automatisch"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5"), QStringLiteral("6")}));
    choose(countRow, 4);
    EXPECT_EQ(setting(AppModel::kSpeakerCount).toInt(), 4);
    choose(countRow, 0);
    EXPECT_EQ(setting(AppModel::kSpeakerCount).toInt(), 0);
    click(detection);
    EXPECT_FALSE(setting(AppModel::kSpeakerDetection).toBool());
    EXPECT_FALSE(countRow->isVisible());

    // Start: the pending item becomes a run that ends with a stored bundle.
    auto* start = named<QPushButton>(view.get(), QStringLiteral("Transkription starten"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text(), QStringLiteral("Transkription starten"));
    QSignalSpy busy(&model, &AppModel::busyChanged);
    click(start);
    EXPECT_FALSE(model.pending());
    EXPECT_TRUE(model.isBusy() || !model.history().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !model.isBusy(); }, 120000));
    EXPECT_FALSE(model.errorMessage()) << model.errorMessage().value_or(QString()).toStdString();
    ASSERT_EQ(model.history().size(), 1);
    EXPECT_EQ(model.history().first().fileName, QStringLiteral("Interview mit Anna.wav"));
    EXPECT_EQ(QDir(harness.bundleRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

TEST_F(SetupViewTest, PickersAreAnnouncedByTheirLabelsInTheAppLanguage)
{
    AppPaths::setResourcesDirForTesting(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/parlenta")));
    harness.installTestModel();
    AppModel& model = harness.start();
    model.setSpeakerDetection(true);
    model.stage(harness.writeToneWav(QStringLiteral("a.wav"), 1.0));
    ASSERT_TRUE(model.pending());
    auto view = showCard(*model.pending());

    struct Case {
        const char* picker;
        const char* german;
        const char* english;
    };
    const Case cases[] = {
        {"modelPicker", "Modell", "Model"},
        {"languagePicker", "Sprache", "Language"},
        {"speakerCountPicker", "Anzahl Sprecher", "Number of speakers"},
    };
    const auto expectNames = [&](bool english) {
        for (const Case& c : cases) {
            auto* picker = child<QComboBox>(view.get(), QString::fromUtf8(c.picker));
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(announced(picker).toStdString(), english ? c.english : c.german) << c.picker;
            EXPECT_EQ(announced(picker, QAccessible::Value), picker->currentText()) << c.picker;
        }
    };
    expectNames(false);
    model.setAppLanguage(QStringLiteral("en"));
    ASSERT_TRUE(waitUntil(
        [&] { return announced(view.get()->findChild<QComboBox*>(QStringLiteral("modelPicker"))) == u"Model"; }));
    expectNames(true);
    model.setAppLanguage(QStringLiteral("de"));
}

TEST_F(SetupViewTest, AModelThatIsNotInstalledIsReplacedByTheFirstInstalledOne)
{
    harness.settings().setValue(QString::fromLatin1(AppModel::kSelectedModelId), QStringLiteral("small-q5_1"));
    harness.installFakeModel(QStringLiteral("medium-q5_0"));
    harness.installFakeModel(QStringLiteral("base-q5_1"));
    AppModel& model = harness.start();
    PendingItem item;
    item.kind = PendingItem::Kind::Recording;
    auto view = showCard(item);

    // Coming on screen selects the first installed model in catalog order.
    EXPECT_EQ(model.selectedModelId(), QStringLiteral("base-q5_1"));
    EXPECT_EQ(setting(AppModel::kSelectedModelId).toString(), QStringLiteral("base-q5_1"));
    EXPECT_EQ(child<QComboBox>(view.get(), QStringLiteral("modelPicker"))->currentText(),
              QStringLiteral("Base · 57 MB"));

    // The start button checks again: a selection that went stale meanwhile
    // is replaced before the item starts.
    model.setSelectedModelId(QStringLiteral("large-v3-turbo-q5_0"));
    model.setPending(item);
    auto* start = child<QPushButton>(view.get(), QStringLiteral("startButton"));
    EXPECT_EQ(start->accessibleName(), QStringLiteral("Aufnahme starten"));
    click(start);
    EXPECT_EQ(model.selectedModelId(), QStringLiteral("base-q5_1"));
    EXPECT_TRUE(model.showRecorder()) << "a recording opens the recorder";
    EXPECT_FALSE(model.pending());
}

TEST_F(SetupViewTest, WithoutAnInstalledModelOnlyTheWayToTheSettingsIsOffered)
{
    AppModel& model = harness.start();
    const QString selectedBefore = model.selectedModelId();
    model.stage(harness.writeToneWav(QStringLiteral("a.wav"), 0.2));
    auto view = showCard(*model.pending());

    EXPECT_EQ(model.selectedModelId(), selectedBefore);
    EXPECT_FALSE(harness.settings().contains(QString::fromLatin1(AppModel::kSelectedModelId)))
        << "showing the card writes no setting";
    EXPECT_FALSE(child<QComboBox>(view.get(), QStringLiteral("modelPicker"))->isVisible());
    EXPECT_EQ(child<QLabel>(view.get(), QStringLiteral("noModelLabel"))->text(),
              QStringLiteral("Kein Modell installiert"));
    auto* start = child<QPushButton>(view.get(), QStringLiteral("startButton"));
    EXPECT_FALSE(start->isEnabled());

    // Return does nothing; the hint opens the settings; Escape drops the item.
    child<QComboBox>(view.get(), QStringLiteral("languagePicker"))->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_TRUE(model.pending());
    EXPECT_FALSE(model.isBusy());
    click(child<QPushButton>(view.get(), QStringLiteral("modelHint")));
    EXPECT_TRUE(model.showSettings());
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(model.pending());
}

TEST_F(SetupViewTest, InterviewCardOffersOnlyTheLiveSpeakerSwitch)
{
    harness.installFakeModel(QStringLiteral("small-q5_1"));
    AppModel& model = harness.start();
    model.stageInterview();
    auto view = showCard(*model.pending());

    EXPECT_EQ(child<QLabel>(view.get(), QStringLiteral("setupTitle"))->text(), QStringLiteral("Interview vorbereiten"));
    EXPECT_EQ(child<ElidingLabel>(view.get(), QStringLiteral("setupSubtitle"))->text(),
              QStringLiteral("Live-Transkription während der Aufnahme."));
    EXPECT_FALSE(child<QAbstractButton>(view.get(), QStringLiteral("speakerDetectionSwitch"))->isVisible());
    EXPECT_FALSE(child<QComboBox>(view.get(), QStringLiteral("speakerCountPicker"))->isVisible());
    click(named<QAbstractButton>(view.get(), QStringLiteral("Live-Sprecher (Beta)")));
    EXPECT_TRUE(setting(AppModel::kInterviewLiveSpeakers).toBool());

    // Return starts the item as the start button does.
    child<QComboBox>(view.get(), QStringLiteral("languagePicker"))->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_FALSE(model.pending());
    EXPECT_TRUE(model.interviewActive());
}

TEST_F(SetupViewTest, ALongFileNameIsShortenedInTheMiddle)
{
    harness.installFakeModel(QStringLiteral("small-q5_1"));
    AppModel& model = harness.start();
    const QString name = QStringLiteral("Sehr langer Name einer Aufnahme vom Elternabend der Klasse 4b im Herbst "
                                        "mit vielen Wörtern bis zum Ende.m4a");
    model.stage(QStringLiteral("/nowhere/x.m4a"), name);
    auto view = showCard(*model.pending());
    const auto* subtitle = child<ElidingLabel>(view.get(), QStringLiteral("setupSubtitle"));
    EXPECT_EQ(subtitle->text(), name) << "shown verbatim";
    const QString shown = subtitle->shownText();
    EXPECT_NE(shown, name);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Sehr"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Ende.m4a"))) << shown.toStdString();
}

} // namespace
