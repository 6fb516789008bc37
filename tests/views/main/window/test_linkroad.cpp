// The road of a pasted link through the main window: a feed link typed into
// the drop zone's link field is resolved and its episode loaded with the
// status line and the progress on view, the setup card shows the episode's
// title, and the random test model transcribes it into a bundle named by that
// title. A link that fails shows its text in the error alert and keeps the
// field's text.
#include "windowfixture.h"

#include "dropzone.h"
#include "elidinglabel.h"
#include "fakehttpserver.h"
#include "linkconfig.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace {

class LinkRoad : public WindowFixture {
protected:
    LinkRoad()
        : server(FakeHttpServer::Threading::OwnThread)
    {
    }

    DropZone* zone() { return qobject_cast<DropZone*>(pane().shownView()); }

    // Types the link into the drop zone's field and presses Return.
    void paste(const QString& link)
    {
        QLineEdit* field = zone()->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->clear();
        field->setFocus();
        QTest::keyClicks(field, link);
        QTest::keyClick(field, Qt::Key_Return);
    }

    FakeHttpServer server; // outlives the window and the model
};

} // namespace

TEST_F(LinkRoad, APastedFeedIsLoadedSetUpAndTranscribedUnderItsEpisodeTitle)
{
    harness.installTestModel();
    harness.settings().setValue(QLatin1String(AppModel::kSelectedModelId), QStringLiteral("base-q5_1"));
    QFile wav(harness.writeToneWav(QStringLiteral("quelle.wav"), 2.0));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray episode = wav.readAll();
    server.route("/gone", FakeHttpResponse::withStatus(404, "<html>weg</html>"));
    server.route("/feed.xml",
                 FakeHttpResponse::ok("<rss><channel><item><title>Folge 7 Wetter</title><enclosure url=\""
                                          + server.url(QStringLiteral("/episode")).toString().toUtf8()
                                          + "\" type=\"audio/wav\"/></item></channel></rss>",
                                      "application/rss+xml"));
    server.route("/episode", FakeHttpResponse::ok(episode, "audio/wav").inPieces(8 * 1024, 20));
    open();
    ASSERT_NE(zone(), nullptr);

    // A link that fails: its text in the alert; the field keeps the link.
    paste(server.url(QStringLiteral("/gone")).toString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->errorAlert() != nullptr; }, 30000));
    EXPECT_EQ(window->errorAlert()->text(), QStringLiteral("Netzwerkfehler: HTTP 404"));
    window->errorAlert()->buttons().constFirst()->click();
    settle();
    EXPECT_EQ(zone()->findChild<QLineEdit*>()->text(), server.url(QStringLiteral("/gone")).toString());

    // What the drop zone shows at each step of the import.
    QStringList shown;
    QObject::connect(&model(), &AppModel::linkChanged, window.get(), [&] {
        DropZone* dropZone = zone();
        if (!dropZone)
            return;
        QStringList row;
        for (QLabel* label : dropZone->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty())
                row << label->text();
        }
        shown << row.join(u'|');
    });
    paste(server.url(QStringLiteral("/feed.xml")).toString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane().shown() == DetailPane::Shown::Setup; }, 30000));
    ASSERT_FALSE(model().errorMessage()) << model().errorMessage()->toStdString();
    const auto anyRow = [&shown](const auto& test) { return std::any_of(shown.cbegin(), shown.cend(), test); };
    EXPECT_TRUE(anyRow([](const QString& row) { return row.contains(u"Link wird aufgelöst…"); }))
        << shown.join(u'\n').toStdString();
    EXPECT_TRUE(anyRow([](const QString& row) {
        static const QRegularExpression percent(QStringLiteral("\\|[1-9][0-9]? %\\|Episode wird geladen…"));
        return percent.match(row).hasMatch();
    })) << shown.join(u'\n').toStdString();

    auto* subtitle = pane().shownView()->findChild<ElidingLabel*>(QStringLiteral("setupSubtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(), QStringLiteral("Folge 7 Wetter"));
    QAbstractButton* start = control(pane().shownView(), QStringLiteral("Transkription starten"));
    ASSERT_NE(start, nullptr);
    start->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().isBusy(); }, 120000));
    settle();
    ASSERT_FALSE(model().errorMessage()) << model().errorMessage()->toStdString();
    ASSERT_EQ(model().history().size(), 1);
    const HistoryItem& item = model().history().first();
    EXPECT_EQ(item.fileName, QStringLiteral("Folge 7 Wetter"));
    ASSERT_TRUE(item.bundlePath);
    EXPECT_TRUE(QFileInfo(*item.bundlePath).fileName().endsWith(QStringLiteral("_Folge 7 Wetter")))
        << item.bundlePath->toStdString();
    EXPECT_EQ(pane().shown(), DetailPane::Shown::Result);
}
