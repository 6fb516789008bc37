// The model row: its states (not installed, downloading with the fraction,
// installed with its Neural Engine line, a failed download with its reason),
// the download and delete buttons calling the store, selecting by clicking an
// installed row, and names that tell the four rows' controls apart.
#include "workflowfixture.h"

#include "elidinglabel.h"
#include "fakehttpserver.h"
#include "modelrow.h"
#include "modelstore.h"
#include "slimprogressbar.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The server outlives the application model, so a download still running at
// the end of a test is aborted by the store, not left waiting on the server.
struct ServerFirst {
    FakeHttpServer server;
};

class ModelRowTest : public ServerFirst, public WorkflowTest {
protected:
    void SetUp() override
    {
        WorkflowTest::SetUp();
        ASSERT_TRUE(server.isListening());
        harness.settings().setValue(WhisperModel::repositoryBaseKey(), server.url(QStringLiteral("/repo/")).toString());
    }

    // All four rows in one list, shown.
    void showRows()
    {
        list = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(list.get());
        for (const WhisperModel& m : WhisperModel::all())
            layout->addWidget(rows[m.id] = new ModelRow(harness.model(), m, list.get()));
        list->resize(480, 320);
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }

    template <typename T> static T* part(ModelRow* row, const char* name)
    {
        return child<T>(row, QString::fromLatin1(name));
    }
    static bool shows(ModelRow* row, const char* name) { return part<QWidget>(row, name)->isVisibleTo(row); }
    // Readable failure messages: one line each.
    static std::string text(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

    std::unique_ptr<QWidget> list;
    QMap<QString, ModelRow*> rows;
};

TEST_F(ModelRowTest, ADownloadShowsItsFractionThenTheInstalledState)
{
    AppModel& model = harness.start();
    const WhisperModel base = *WhisperModel::byId(QStringLiteral("base-q5_1"));
    const QByteArray body(base.installedThresholdBytes() + 1000, '\0');
    server.route("/repo/ggml-base-q5_1.bin", FakeHttpResponse::ok(body).inPieces(body.size() / 5 + 1, 250));
    showRows();
    ModelRow* row = rows.value(base.id);
    expectNamedControls(list.get());

    EXPECT_EQ(part<QLabel>(row, "modelTitle")->text(), QStringLiteral("Base · 57 MB"));
    EXPECT_EQ(rows.value(QStringLiteral("large-v3-turbo-q5_0"))->accessibleName(),
              QStringLiteral("Large v3 Turbo · 547 MB"));
    EXPECT_TRUE(shows(row, "modelNote"));
    EXPECT_FALSE(shows(row, "downloadProgress"));
    EXPECT_FALSE(shows(row, "deleteButton"));
    EXPECT_FALSE(shows(row, "neuralEngineLine"));
    auto* load = part<QPushButton>(row, "downloadButton");
    EXPECT_EQ(load->text(), QStringLiteral("Laden"));

    click(load);
    EXPECT_TRUE(model.modelStore()->downloading().contains(base.id));
    EXPECT_FALSE(shows(row, "downloadButton")) << "no action while the model downloads";
    EXPECT_FALSE(shows(row, "deleteButton"));
    EXPECT_FALSE(shows(row, "modelNote"));
    ASSERT_TRUE(shows(row, "downloadProgress"));

    // Part way: the bar shows the store's fraction.
    auto* progress = part<SlimProgressBar>(row, "downloadProgress");
    ASSERT_TRUE(waitUntil([&] { return progress->fraction() > 0.1; }));
    const double fraction = model.modelStore()->downloading().value(base.id, -1.0);
    EXPECT_GT(fraction, 0.1);
    EXPECT_LT(fraction, 1.0);
    EXPECT_NEAR(progress->fraction(), fraction, 0.001);

    ASSERT_TRUE(waitUntil([&] { return !model.modelStore()->downloading().contains(base.id); }, 60000));
    ASSERT_TRUE(model.modelStore()->installed().contains(base.id));
    EXPECT_EQ(server.requestCount("/repo/ggml-base-q5_1.bin"), 1);
    EXPECT_TRUE(shows(row, "modelNote"));
    EXPECT_FALSE(shows(row, "downloadProgress"));
    EXPECT_FALSE(shows(row, "downloadButton"));
    EXPECT_TRUE(shows(row, "deleteButton"));
    EXPECT_EQ(part<QToolButton>(row, "deleteButton")->toolTip(), QStringLiteral("Modell löschen"));
    EXPECT_TRUE(shows(row, "neuralEngineLine"));
    EXPECT_EQ(part<QPushButton>(row, "neuralEngineDownloadButton")->text(),
              QStringLiteral("Neural Engine laden (%1 MB)").arg(base.coreMLSizeMB));
}

TEST_F(ModelRowTest, ClickingSelectsOnlyInstalledModelsAndDeletingMovesTheSelection)
{
    harness.installFakeModel(QStringLiteral("base-q5_1"));
    harness.installFakeModel(QStringLiteral("medium-q5_0"));
    AppModel& model = harness.start();
    model.setSelectedModelId(QStringLiteral("medium-q5_0"));
    showRows();

    QTest::mouseClick(rows.value(QStringLiteral("small-q5_1")), Qt::LeftButton);
    EXPECT_EQ(model.selectedModelId(), QStringLiteral("medium-q5_0")) << "a model that is not installed is ignored";
    QTest::mouseClick(part<QWidget>(rows.value(QStringLiteral("base-q5_1")), "modelTitle"), Qt::LeftButton);
    EXPECT_EQ(model.selectedModelId(), QStringLiteral("base-q5_1"));
    EXPECT_EQ(setting(AppModel::kSelectedModelId).toString(), QStringLiteral("base-q5_1"));
    EXPECT_TRUE(rows.value(QStringLiteral("base-q5_1"))->isSelected());

    // Deleting another model keeps the selection; deleting the selected one
    // moves it to the first installed model, and after the last to "small".
    click(part<QToolButton>(rows.value(QStringLiteral("medium-q5_0")), "deleteButton"));
    EXPECT_FALSE(model.modelStore()->installed().contains(QStringLiteral("medium-q5_0")));
    EXPECT_EQ(model.selectedModelId(), QStringLiteral("base-q5_1"));
    EXPECT_TRUE(shows(rows.value(QStringLiteral("medium-q5_0")), "downloadButton"));
    click(part<QToolButton>(rows.value(QStringLiteral("base-q5_1")), "deleteButton"));
    EXPECT_TRUE(model.modelStore()->installed().isEmpty());
    EXPECT_EQ(model.selectedModelId(), QStringLiteral("small-q5_1"));
    EXPECT_EQ(setting(AppModel::kSelectedModelId).toString(), QStringLiteral("small-q5_1"));
}

TEST_F(ModelRowTest, NeuralEngineLineFollowsTheEncoder)
{
    const WhisperModel small = *WhisperModel::byId(QStringLiteral("small-q5_1"));
    // An encoder folder without the model: the line stays away.
    ASSERT_TRUE(QDir().mkpath(harness.modelsDir() + QStringLiteral("/") + small.coreMLName));
    AppModel& model = harness.start();
    showRows();
    ModelRow* row = rows.value(small.id);
    EXPECT_FALSE(shows(row, "neuralEngineLine"));

    harness.installFakeModel(small.id);
    ASSERT_TRUE(model.modelStore()->coreMLInstalled().contains(small.id));
    EXPECT_TRUE(shows(row, "neuralEngineLine"));
    EXPECT_EQ(part<QLabel>(row, "neuralEngineText")->text(), QStringLiteral("Neural Engine aktiv"));
    auto* remove = part<QPushButton>(row, "neuralEngineRemoveButton");
    EXPECT_EQ(remove->text(), QStringLiteral("entfernen"));
    click(remove);
    EXPECT_FALSE(QFileInfo::exists(harness.modelsDir() + QStringLiteral("/") + small.coreMLName));
    EXPECT_FALSE(shows(row, "neuralEngineText"));
    auto* download = part<QPushButton>(row, "neuralEngineDownloadButton");
    EXPECT_EQ(download->text(), QStringLiteral("Neural Engine laden (163 MB)"));
    // The encoder serves the macOS build; on Linux the line says so.
    const QString help = QStringLiteral(
        "Für die macOS-Version: Die Neural Engine beschleunigt dort den Encoder. Unter Linux bleibt er ungenutzt.");
    EXPECT_EQ(download->toolTip(), help);
    EXPECT_EQ(part<QWidget>(row, "neuralEngineLine")->toolTip(), help);

    // Its download shows the small progress line; an archive that cannot be
    // unpacked returns the line to the download button, saying why.
    server.route(QByteArray("/repo/") + small.coreMLName.toUtf8() + ".zip",
                 FakeHttpResponse::ok(QByteArray(4000, 'z')).inPieces(1000, 250));
    click(download);
    EXPECT_TRUE(shows(row, "neuralEngineProgress"));
    EXPECT_EQ(part<QLabel>(row, "neuralEngineText")->text(), QStringLiteral("Neural Engine lädt…"));
    EXPECT_FALSE(shows(row, "neuralEngineDownloadButton"));
    auto* bar = part<SlimProgressBar>(row, "neuralEngineProgress");
    ASSERT_TRUE(waitUntil([&] { return bar->fraction() > 0.1; }));
    EXPECT_NEAR(bar->fraction(), model.modelStore()->coreMLDownloading().value(small.id, -1.0), 0.001);
    ASSERT_TRUE(waitUntil([&] { return model.modelStore()->coreMLDownloading().isEmpty(); }));
    EXPECT_FALSE(model.modelStore()->coreMLInstalled().contains(small.id));
    EXPECT_TRUE(shows(row, "neuralEngineDownloadButton"));
    EXPECT_FALSE(shows(row, "neuralEngineProgress"));
    EXPECT_TRUE(shows(row, "neuralEngineText"));
    EXPECT_EQ(part<QLabel>(row, "neuralEngineText")->text(),
              QStringLiteral("Download fehlgeschlagen: Archiv konnte nicht entpackt werden"));
}

TEST_F(ModelRowTest, AFailedDownloadSaysWhyUntilTheNextOneStarts)
{
    AppModel& model = harness.start();
    const WhisperModel base = *WhisperModel::byId(QStringLiteral("base-q5_1"));
    server.route("/repo/ggml-base-q5_1.bin", FakeHttpResponse::withStatus(404, "Not Found"));
    showRows();
    ModelRow* row = rows.value(base.id);
    auto* note = part<ElidingLabel>(row, "modelNote");
    EXPECT_EQ(note->text(), QStringLiteral("Schnell, für Deutsch grob."));

    click(part<QPushButton>(row, "downloadButton"));
    ASSERT_TRUE(waitUntil([&] { return model.modelStore()->downloading().isEmpty(); }));
    EXPECT_TRUE(shows(row, "modelNote"));
    EXPECT_EQ(note->text(), QStringLiteral("Download fehlgeschlagen: der Server antwortet mit Status 404"));
    EXPECT_EQ(note->accessibleName(), note->text());
    EXPECT_TRUE(shows(row, "downloadButton")) << "the download can be tried again";
    // The other rows keep their notes.
    EXPECT_EQ(part<ElidingLabel>(rows.value(QStringLiteral("small-q5_1")), "modelNote")->text(),
              QStringLiteral("Guter Standard."));

    // Trying again clears the reason; a download that succeeds shows the note.
    const QByteArray body(base.installedThresholdBytes() + 1000, '\0');
    server.route("/repo/ggml-base-q5_1.bin", FakeHttpResponse::ok(body).inPieces(body.size() / 4 + 1, 50));
    click(part<QPushButton>(row, "downloadButton"));
    EXPECT_FALSE(model.modelStore()->downloadFailure(base.id).has_value());
    ASSERT_TRUE(waitUntil([&] { return model.modelStore()->installed().contains(base.id); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return model.modelStore()->downloading().isEmpty(); }));
    EXPECT_EQ(note->text(), QStringLiteral("Schnell, für Deutsch grob."));
}

// A screen reader moving through the list hears which model each control
// belongs to, and which model is selected.
TEST_F(ModelRowTest, ControlsOfTheFourRowsAreNamedApartAndTheMarkSaysWhichIsSelected)
{
    harness.installFakeModel(QStringLiteral("small-q5_1"));
    harness.installFakeModel(QStringLiteral("medium-q5_0"));
    ASSERT_TRUE(QDir().mkpath(harness.modelsDir() + QStringLiteral("/ggml-medium-encoder.mlmodelc")));
    AppModel& model = harness.start();
    model.setSelectedModelId(QStringLiteral("small-q5_1"));
    showRows();
    expectNamedControls(list.get());

    const auto accessibleName = [](QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face ? face->text(QAccessible::Name) : QString();
    };
    QStringList names;
    for (QAbstractButton* button : list->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(list.get()))
            names << accessibleName(button);
    }
    names.sort();
    EXPECT_EQ(text(names),
              text({QStringLiteral("Base laden"), QStringLiteral("Large v3 Turbo laden"),
                    QStringLiteral("Medium löschen"), QStringLiteral("Neural Engine laden (163 MB)"),
                    QStringLiteral("Neural Engine von Medium entfernen"), QStringLiteral("Small löschen")}));

    const auto marks = [&] {
        QStringList found;
        for (const WhisperModel& m : WhisperModel::all())
            found << accessibleName(part<QWidget>(rows.value(m.id), "selectionSymbol"));
        return found;
    };
    EXPECT_EQ(text(marks()),
              text({QStringLiteral("Base nicht ausgewählt"), QStringLiteral("Small ausgewählt"),
                    QStringLiteral("Medium nicht ausgewählt"), QStringLiteral("Large v3 Turbo nicht ausgewählt")}));
    QTest::mouseClick(rows.value(QStringLiteral("medium-q5_0")), Qt::LeftButton);
    EXPECT_EQ(text(marks()),
              text({QStringLiteral("Base nicht ausgewählt"), QStringLiteral("Small nicht ausgewählt"),
                    QStringLiteral("Medium ausgewählt"), QStringLiteral("Large v3 Turbo nicht ausgewählt")}));
}

} // namespace
