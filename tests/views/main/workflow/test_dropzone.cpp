// The drop zone: a dropped file URL is staged (only the first), anything else
// is ignored, a drop onto the link field stages the file instead of pasting
// its path, and the link and model-hint controls follow the model.
#include "windowfixture.h"

#include "dropzone.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

namespace {

class DropZoneTest : public WindowFixture {
protected:
    DropZone* zone() { return qobject_cast<DropZone*>(pane().shownView()); }
    QLineEdit* linkField() { return zone()->findChild<QLineEdit*>(); }

    // Drags the data over the widget and drops it; answers whether the drop was taken.
    static bool dragAndDrop(QWidget* target, const QMimeData& data, bool* hoveredDuring = nullptr,
                            DropZone* zoneToWatch = nullptr)
    {
        const QPointF pos(target->width() / 2.0, target->height() / 2.0);
        QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (hoveredDuring && zoneToWatch)
            *hoveredDuring = zoneToWatch->isTargeted();
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    static QMimeData* files(const QStringList& paths)
    {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        return data;
    }
};

} // namespace

TEST_F(DropZoneTest, DroppedFileIsStagedFirstOnly)
{
    open();
    ASSERT_NE(zone(), nullptr);
    const QString first = harness.writeToneWav(QStringLiteral("eins.wav"), 0.2);
    const QString second = harness.writeToneWav(QStringLiteral("zwei.wav"), 0.2);
    std::unique_ptr<QMimeData> data(files({first, second}));

    DropZone* target = zone();
    bool hovered = false;
    EXPECT_TRUE(dragAndDrop(target, *data, &hovered, target));
    EXPECT_TRUE(hovered);
    EXPECT_FALSE(target->isTargeted());
    // Staged after the drop has been answered.
    EXPECT_FALSE(model().pending());
    settle();
    ASSERT_TRUE(model().pending());
    EXPECT_EQ(model().pending()->url, first);
    EXPECT_EQ(model().pending()->name, QStringLiteral("eins.wav"));
    EXPECT_EQ(pane().shown(), DetailPane::Shown::Setup);
}

TEST_F(DropZoneTest, DropsThatCarryNoFileStageNothing)
{
    open();
    DropZone* target = zone();
    ASSERT_NE(target, nullptr);

    QMimeData text;
    text.setText(QStringLiteral("nur Text"));
    EXPECT_FALSE(dragAndDrop(target, text));

    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/folge.mp3"))});
    EXPECT_TRUE(dragAndDrop(target, web)); // taken, then ignored
    settle();
    EXPECT_FALSE(model().pending());
    EXPECT_EQ(pane().shown(), DetailPane::Shown::DropZone);
}

TEST_F(DropZoneTest, DropOntoLinkFieldStagesTheFileAndPastesNothing)
{
    open();
    QLineEdit* field = linkField();
    ASSERT_NE(field, nullptr);
    const QString wav = harness.writeToneWav(QStringLiteral("feld.wav"), 0.2);
    std::unique_ptr<QMimeData> data(files({wav}));
    data->setText(wav); // file managers add the path as text too

    EXPECT_TRUE(dragAndDrop(field, *data));
    EXPECT_TRUE(field->text().isEmpty());
    settle();
    ASSERT_TRUE(model().pending());
    EXPECT_EQ(model().pending()->url, wav);
}

TEST_F(DropZoneTest, LinkButtonNeedsTextBesidesBlanksAndTabs)
{
    open();
    auto* button = control<QPushButton>(zone(), QStringLiteral("Laden"));
    ASSERT_NE(button, nullptr);
    QLineEdit* field = linkField();
    struct Case {
        QString text;
        bool enabled;
    };
    const Case cases[] = {
        {QString(), false},
        {QStringLiteral("  \t "), false},
        {QStringLiteral("\n"), true}, // the button's test removes only blanks and tabs
        {QStringLiteral("  https://example.org/feed.xml  "), true},
    };
    for (const Case& c : cases) {
        field->setText(c.text);
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.text.toStdString();
    }
    // Return on a blank text does nothing and keeps the text.
    field->setText(QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(field->text(), QStringLiteral("   "));
    EXPECT_EQ(pane().shown(), DetailPane::Shown::DropZone);
}

TEST_F(DropZoneTest, ModelHintShowsUntilAModelIsInstalledAndOpensSettings)
{
    open();
    const QString hintText = QStringLiteral("Lade zuerst ein Modell in den Einstellungen.");
    QAbstractButton* hint = control(zone(), hintText);
    ASSERT_NE(hint, nullptr);
    hint->click();
    EXPECT_TRUE(model().showSettings());
    model().setShowSettings(false);
    settle();

    harness.installTestModel();
    EXPECT_EQ(control(zone(), hintText), nullptr);
}

TEST_F(DropZoneTest, ButtonsStageAndOpen)
{
    open();
    harness.openChooser.answer = std::nullopt; // the panel is cancelled: nothing changes
    control(zone(), QStringLiteral("Datei öffnen…"))->click();
    settle();
    EXPECT_EQ(harness.openChooser.calls, 1);
    EXPECT_EQ(harness.openChooser.lastExtensions, AppModel::openPanelExtensions());
    EXPECT_FALSE(model().pending());

    control(zone(), QStringLiteral("Aufnehmen"))->click();
    settle();
    ASSERT_TRUE(model().pending());
    EXPECT_EQ(model().pending()->kind, PendingItem::Kind::Recording);
    EXPECT_EQ(pane().shown(), DetailPane::Shown::Setup);
}
