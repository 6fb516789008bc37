// THROWAWAY: writes screenshots when PARLENTA_SHOT_DIR is set.
#include "windowfixture.h"

#include "bundlestore.h"
#include "settingssheet.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Shots : public WindowFixture {
protected:
    QString dir = qEnvironmentVariable("PARLENTA_SHOT_DIR");
    void shot(QWidget* w, const QString& name)
    {
        QTest::qWait(400);
        settle();
        w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }
    void bundle(const QString& name, int minutesAgo, const QString& text)
    {
        TranscriptionResult result;
        result.fullText = text;
        result.language = QStringLiteral("de");
        TranscriptSegment seg;
        seg.startMs = 0;
        seg.endMs = 4000;
        seg.text = text;
        result.segments = {seg};
        const QString audio = harness.writeToneWav(QStringLiteral("x.wav"), 0.2);
        BundleStore::create(harness.bundleRoot(), name, QDateTime::currentDateTime().addSecs(-60 * minutesAgo), audio,
                            result);
    }
};

const char* longText =
    "Guten Morgen und herzlich willkommen zur heutigen Sitzung. Wir beginnen mit einem kurzen Rückblick auf die "
    "letzte Woche: Das Team hat die Auswertung der Umfrage abgeschlossen, und die Ergebnisse liegen jetzt vor. "
    "Insgesamt haben 412 Personen teilgenommen, deutlich mehr als erwartet.\n\n"
    "Besonders auffällig ist, dass fast zwei Drittel der Befragten sich mehr Transparenz bei den Entscheidungen "
    "wünschen. Das deckt sich mit dem, was wir in den Gesprächen vor Ort gehört haben. Ich schlage vor, dass wir "
    "dazu im nächsten Quartal eine offene Sprechstunde einrichten.\n\n"
    "Zweiter Punkt: der Zeitplan für den Umzug. Die Handwerker sind bis Ende des Monats fertig, die Möbel kommen "
    "in der ersten Woche danach. Wer noch Wünsche für die Arbeitsplätze hat, meldet sich bitte bis Freitag bei "
    "Frau Lindqvist.\n\n"
    "Zum Schluss noch eine Bitte: Tragt eure Urlaubstage für den Sommer rechtzeitig in den Kalender ein, damit "
    "wir die Vertretungen planen können. Vielen Dank, und bis nächste Woche.";

} // namespace

TEST_F(Shots, All)
{
    if (dir.isEmpty())
        GTEST_SKIP();
    QDir().mkpath(dir);
    harness.installFakeModel(QStringLiteral("base-q5_1"));
    harness.installFakeModel(QStringLiteral("small-q5_1"));
    harness.settings().setValue(QLatin1String(AppModel::kSelectedModelId), QStringLiteral("small-q5_1"));
    bundle(QStringLiteral("Teamsitzung Montag.m4a"), 30, QString::fromUtf8(longText));
    bundle(QStringLiteral("Interview mit Dr. Anna Bergström über Stadtplanung – Teil 2.m4a"), 60 * 26, QStringLiteral("Text"));
    bundle(QStringLiteral("Podcast – Folge 12: Gute Gewohnheiten.mp3"), 60 * 50, QStringLiteral("Text"));
    bundle(QStringLiteral("Vorlesung Kapitel 3.mp4"), 60 * 24 * 4, QStringLiteral("Text"));
    bundle(QStringLiteral("Sprachnotiz.m4a"), 60 * 24 * 9, QStringLiteral("Text"));
    open();
    window->resize(1280, 800);
    settle();
    shot(window.get(), QStringLiteral("1-dropzone"));

    model().stage(QStringLiteral("/home/anna/Aufnahmen/Interview Stadtplanung Teil 3.m4a"));
    settle();
    shot(window.get(), QStringLiteral("2-setup"));

    // Busy: a FIFO keeps the decoder waiting.
    const QString fifo = harness.root() + QStringLiteral("/warte.wav");
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    model().setPending(std::nullopt);
    model().transcribe(fifo, QStringLiteral("Interview Stadtplanung Teil 3.m4a"));
    settle();
    QTest::qWait(1800);
    shot(window.get(), QStringLiteral("3-busy"));
    model().cancelTranscription();
    {
        const QString wav = harness.writeToneWav(QStringLiteral("feed.wav"), 0.5);
        QFile in(wav);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        if (fd >= 0) {
            [[maybe_unused]] auto n = ::write(fd, bytes.constData(), size_t(bytes.size()));
            ::close(fd);
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(!model().isBusy(), 30000);
    model().setErrorMessage(std::nullopt);
    settle();

    model().setCurrent(model().history().at(0));
    settle();
    shot(window.get(), QStringLiteral("4-result"));

    model().setCurrent(std::nullopt);
    model().setShowSettings(true);
    settle();
    QDialog* sheet = window->settingsSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::qWait(300);
    sheet->grab().save(dir + QStringLiteral("/5-settings.png"));
    // Composite: the window with the sheet on top.
    QPixmap base = window->grab();
    {
        QPainter p(&base);
        p.fillRect(base.rect(), QColor(0, 0, 0, 60));
        const QPixmap s = sheet->grab();
        p.drawPixmap((base.width() - s.width()) / 2, 40, s);
    }
    base.save(dir + QStringLiteral("/5b-settings-over.png"));
    model().setShowSettings(false);
    settle();

    model().setErrorMessage(QStringLiteral("Audio konnte nicht nach 16 kHz konvertiert werden: kein Tonstrom"));
    settle();
    QTest::qWait(200);
    window->errorAlert()->grab().save(dir + QStringLiteral("/6-alert.png"));
    model().setErrorMessage(std::nullopt);
    settle();

    model().setCurrent(model().history().at(0));
    settle();
    pane().deleteAction()->trigger();
    QTest::qWait(200);
    pane().deleteConfirmation()->grab().save(dir + QStringLiteral("/7-confirm.png"));
}

#include "symbols.h"
TEST(ShotsIcons, Sheet)
{
    const QString dir = qEnvironmentVariable("PARLENTA_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP();
    const QStringList names = {QStringLiteral("square.and.pencil"), QStringLiteral("trash"), QStringLiteral("person.2.wave.2"),
                               QStringLiteral("mic.circle"), QStringLiteral("mic"), QStringLiteral("folder"),
                               QStringLiteral("gearshape"), QStringLiteral("questionmark.circle"), QStringLiteral("waveform"),
                               QStringLiteral("link"), QStringLiteral("exclamationmark.circle")};
    const int sizes[] = {16, 20, 32, 64};
    QPixmap sheet(names.size() * 80, 4 * 80);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < names.size(); ++i)
        for (int j = 0; j < 4; ++j)
            p.drawPixmap(i * 80 + 8, j * 80 + 8, Symbols::pixmap(names[i], QSize(sizes[j], sizes[j]), QColor(40, 40, 40), 1.0));
    p.end();
    sheet.save(dir + QStringLiteral("/icons.png"));
}
