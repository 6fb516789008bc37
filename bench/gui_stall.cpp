// How long the window's event loop stalls while the program does its longer
// jobs, offscreen:
//
//   parlenta-bench-gui LIBRARY AUDIO
//
// LIBRARY is a library root (about 1000 transcripts, among them one of three
// hours), AUDIO a file of about 30 minutes. A timer on the GUI thread fires
// every 5 ms and notes how late it fires; for each job the worst lateness, from
// its start until its result is on screen, is the job's figure:
//
//   library      the model and the main window made over LIBRARY, up to the
//                window on screen with its history
//   open         the longest transcript shown in the detail pane
//   correction   one rule added to it
//   PDF, DOCX    its export (the result view's actions)
//   speakers     its speakers separated (a stand-in diarizer program that
//                answers at once with two speakers)
//   download     a model downloaded from a loopback server
//   transcription AUDIO transcribed to its end with the random test model
//
// Prints one line: "gui stall: max X ms (transcription A, open B, correction C,
// PDF D, DOCX E, speakers F, download G, library H)". The program's data lies
// in a temporary folder (the harness of the tests), with LIBRARY as its
// library root.
#include "appharness.h"
#include "apppaths.h"
#include "detailpane.h"
#include "diarizationmodels.h"
#include "fakehttpserver.h"
#include "mainwindow.h"
#include "resultview.h"
#include "whispermodels.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kProbeMs = 5;
constexpr int kSettleMs = 300; // watched after a job's result is there, for its drawing

// Notes how late a short timer on the GUI thread fires.
class LatenessProbe {
public:
    LatenessProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kProbeMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            worstNs_ = std::max(worstNs_, now - last_ - qint64(kProbeMs) * 1000000);
            last_ = now;
        });
        clock_.start();
        timer_.start();
    }

    // Starts a new worst.
    void reset()
    {
        worstNs_ = 0;
        last_ = clock_.nsecsElapsed();
    }
    double worstMs() const { return double(worstNs_) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worstNs_ = 0;
};

// Runs act from the event loop, waits until done (at most timeoutMs) and a
// little longer, and returns the worst lateness meanwhile (also noted on
// standard error under name); -1 when done never came.
double measure(LatenessProbe& probe, const char* name, const std::function<void()>& act,
               const std::function<bool()>& done, int timeoutMs = 120000)
{
    QTest::qWait(50);
    probe.reset();
    QTimer::singleShot(0, act);
    QTest::qWait(1);
    const bool finished = QTest::qWaitFor(done, timeoutMs);
    QTest::qWait(kSettleMs);
    const double worst = finished ? probe.worstMs() : -1;
    std::fprintf(stderr, "gui stall: %s %.0f ms\n", name, worst);
    return worst;
}

// The history's entry with the largest document.
QString longestEntry(const AppModel& model)
{
    QString longest;
    qint64 size = -1;
    for (const HistoryItem& entry : model.history()) {
        const qint64 bytes = QFileInfo(entry.id + QStringLiteral("/parlenta.json")).size();
        if (bytes > size) {
            size = bytes;
            longest = entry.id;
        }
    }
    return longest;
}

bool writeExecutable(const QString& path, const QByteArray& body)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString figure(double ms)
{
    return ms < 0 ? QStringLiteral("failed") : QString::number(ms, 'f', 0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: parlenta-bench-gui LIBRARY AUDIO\n");
        return 2;
    }
    const QString library = QFileInfo(arguments.at(1)).absoluteFilePath();
    const QString audio = QFileInfo(arguments.at(2)).absoluteFilePath();
    QStandardPaths::setTestModeEnabled(true);

    AppHarness harness;
    harness.setBundleRoot(library);
    harness.settings().setValue(QLatin1String(AppModel::kAppLanguage), QStringLiteral("de"));
    harness.settings().setValue(QLatin1String(AppModel::kOnboardingDone), true);
    LatenessProbe probe;

    std::unique_ptr<MainWindow> window;
    const double libraryMs = measure(
        probe, "library",
        [&] {
            harness.start();
            window = std::make_unique<MainWindow>(harness.model());
            window->resize(1100, 720);
            window->show();
        },
        [&] { return window && window->windowHandle() && window->windowHandle()->isExposed(); });
    AppModel& model = harness.model();
    std::fprintf(stderr, "library: %lld entries\n", qlonglong(model.history().size()));

    const QString id = longestEntry(model);
    ResultView* view = nullptr;
    const double openMs = measure(
        probe, "open",
        [&] {
            // Reading the document and building its view, apart.
            QElapsedTimer clock;
            clock.start();
            const HistoryItem* entry = model.item(id);
            const double readMs = double(clock.nsecsElapsed()) / 1e6;
            model.setCurrent(*entry);
            std::fprintf(stderr, "open: document read %.0f ms, view made %.0f ms\n", readMs,
                         double(clock.nsecsElapsed()) / 1e6 - readMs);
        },
        [&] {
            view = window->findChild<ResultView*>();
            return view && view->isVisible();
        });

    const double correctionMs = measure(
        probe, "correction",
        [&] {
            Correction rule;
            rule.from = QStringLiteral("Haushalt");
            rule.to = QStringLiteral("Etat");
            model.addCorrection(*model.item(id), rule);
        },
        [&] { return model.item(id) && !model.item(id)->corrections.isEmpty(); });

    const QString pdf = harness.root() + QStringLiteral("/export.pdf");
    harness.saveChooser.answer = pdf;
    const double pdfMs = measure(
        probe, "PDF", [&] { view->exportPDF(); }, [&] { return QFileInfo(pdf).size() > 0; });
    const QString docx = harness.root() + QStringLiteral("/export.docx");
    harness.saveChooser.answer = docx;
    const double docxMs = measure(
        probe, "DOCX", [&] { view->exportDocx(); }, [&] { return QFileInfo(docx).size() > 0; });

    // Speakers: the stand-in program in a resources folder of its own while
    // it runs, the model files in place (it never reads them).
    double speakersMs = -1;
    {
        const QString resources = AppPaths::resourcesDir();
        AppPaths::setResourcesDirForTesting(harness.root() + QStringLiteral("/resources"));
        const QString program = AppPaths::resourcesDir() + QStringLiteral("/sherpa-diarize");
        const DiarizationModels::Files models = DiarizationModels::files(harness.modelsDir());
        QDir().mkpath(QFileInfo(models.seg).path());
        for (const QString& file : {models.seg, models.emb}) {
            QFile stub(file);
            if (stub.open(QIODevice::WriteOnly))
                stub.write(QByteArray(4096, 'x'));
        }
        const QByteArray answer = "#!/bin/sh\n"
                                  "echo '0.000 -- 5400.000 speaker_0'\n"
                                  "echo '5400.000 -- 10800.000 speaker_1'\n";
        if (writeExecutable(program, answer)) {
            speakersMs = measure(
                probe, "speakers", [&] { model.detectSpeakers(*model.item(id)); },
                [&] { return model.item(id) && !model.item(id)->speakerBusy; });
            if (model.errorMessage())
                std::fprintf(stderr, "speakers: %s\n", qPrintable(*model.errorMessage()));
        }
        AppPaths::setResourcesDirForTesting(resources);
    }

    // A model download from a loopback server (on a thread of its own).
    double downloadMs = -1;
    {
        FakeHttpServer server(FakeHttpServer::Threading::OwnThread);
        const std::optional<WhisperModel> row = WhisperModel::byId(QStringLiteral("base-q5_1"));
        if (row) {
            server.route(QByteArray("/models/") + row->fileName.toUtf8(),
                         FakeHttpResponse::ok(QByteArray(row->installedThresholdBytes() + 1000000, 'm')));
            harness.settings().setValue(WhisperModel::repositoryBaseKey(),
                                        server.url(QStringLiteral("/models/")).toString());
            downloadMs = measure(
                probe, "download", [&] { harness.modelStore().download(*row); },
                [&] { return harness.modelStore().isInstalled(*row); }, 300000);
        }
    }

    harness.installTestModel();
    model.setSelectedModelId(QStringLiteral("base-q5_1"));
    const qsizetype entriesBefore = model.history().size();
    const double transcriptionMs = measure(
        probe, "transcription", [&] { model.transcribe(audio); },
        [&] { return !model.isBusy() && model.history().size() > entriesBefore; }, 1800000);
    if (model.errorMessage())
        std::fprintf(stderr, "transcription: %s\n", qPrintable(*model.errorMessage()));

    model.waitForWorkers();
    const double worst = std::max({libraryMs, openMs, correctionMs, pdfMs, docxMs, speakersMs, downloadMs,
                                   transcriptionMs});
    std::printf("gui stall: max %s ms (transcription %s, open %s, correction %s, PDF %s, DOCX %s, speakers %s, "
                "download %s, library %s)\n",
                qPrintable(figure(worst)), qPrintable(figure(transcriptionMs)), qPrintable(figure(openMs)),
                qPrintable(figure(correctionMs)), qPrintable(figure(pdfMs)), qPrintable(figure(docxMs)),
                qPrintable(figure(speakersMs)), qPrintable(figure(downloadMs)), qPrintable(figure(libraryMs)));
    window.reset();
    return 0;
}
