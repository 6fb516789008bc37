// The settings sheet: keys are stored only by "Speichern" and never shown,
// the badge and the warning follow the stored keys, a refused key keeps the
// sheet open, and the other controls write their settings at once.
#include "workflowfixture.h"

#include "aimodels.h"
#include "apppaths.h"
#include "busyview.h"
#include "keychainstore.h"
#include "keyfield.h"
#include "languagemanager.h"
#include "settingssheet.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

class SettingsSheetTest : public WorkflowTest {
protected:
    std::unique_ptr<SettingsSheet> openSheet()
    {
        auto sheet = std::make_unique<SettingsSheet>(harness.model());
        sheet->show();
        sheet->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        return sheet;
    }
    static KeyField* anthropicField(const QWidget* sheet)
    {
        return child<KeyField>(sheet, QStringLiteral("anthropicKeyField"));
    }
    static KeyField* openaiField(const QWidget* sheet)
    {
        return child<KeyField>(sheet, QStringLiteral("openaiKeyField"));
    }
    static bool badgeShown(const KeyField* field)
    {
        return field->findChild<QWidget*>(QStringLiteral("storedBadge"))->isVisible();
    }

    const QString anthropicAccount = KeychainStore::anthropicAccount();
    const QString openaiAccount = KeychainStore::openaiAccount();
};

TEST_F(SettingsSheetTest, KeysAreStoredOnlyBySaveAndThenShownAsStored)
{
    AppModel& model = harness.start();
    auto sheet = openSheet();
    EXPECT_EQ(sheet->size(), QSize(560, 720));
    expectNamedControls(sheet.get());

    KeyField* anthropic = anthropicField(sheet.get());
    EXPECT_EQ(anthropic->entry()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(anthropic->entry()->placeholderText(), QStringLiteral("sk-ant-…"));
    EXPECT_FALSE(anthropic->removeButton()->isEnabled());
    type(anthropic->entry(), QStringLiteral("  sk-ant-abc123  "));
    type(openaiField(sheet.get())->entry(), QStringLiteral("sk-proj-xyz"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.keychain.answered(); }));
    EXPECT_TRUE(harness.keychain.items.isEmpty()) << "typing stores nothing";
    EXPECT_TRUE(model.anthropicKey().isEmpty());
    EXPECT_FALSE(badgeShown(anthropic));

    click(named<QPushButton>(sheet.get(), QStringLiteral("Speichern")));
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(harness.keychain.items.value(anthropicAccount), QStringLiteral("sk-ant-abc123")) << "trimmed";
    EXPECT_EQ(harness.keychain.items.value(openaiAccount), QStringLiteral("sk-proj-xyz"));
    EXPECT_FALSE(harness.settings().allKeys().join(u' ').contains(QStringLiteral("sk-")));

    // A new sheet never shows the stored key: empty fields and the badge.
    auto again = openSheet();
    KeyField* field = anthropicField(again.get());
    EXPECT_TRUE(field->entry()->text().isEmpty());
    EXPECT_TRUE(badgeShown(field));
    EXPECT_TRUE(field->removeButton()->isEnabled());
    for (const QWidget* w : again->findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            EXPECT_FALSE(label->text().contains(QStringLiteral("abc123")));
        }
        EXPECT_FALSE(w->accessibleName().contains(QStringLiteral("abc123")));
    }

    // "Entfernen" removes the stored key at once.
    click(field->removeButton());
    EXPECT_FALSE(harness.keychain.items.contains(anthropicAccount));
    EXPECT_TRUE(model.anthropicKey().isEmpty());
    EXPECT_FALSE(badgeShown(field));
    EXPECT_FALSE(field->removeButton()->isEnabled());
}

TEST_F(SettingsSheetTest, ClosingForgetsTypedKeys)
{
    harness.start();
    for (const bool escape : {false, true}) {
        auto sheet = openSheet();
        type(anthropicField(sheet.get())->entry(), QStringLiteral("sk-ant-typed"));
        if (escape)
            QTest::keyClick(anthropicField(sheet.get())->entry(), Qt::Key_Escape);
        else
            click(named<QPushButton>(sheet.get(), QStringLiteral("Schließen")));
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(sheet->result(), QDialog::Rejected);
        EXPECT_TRUE(harness.keychain.items.isEmpty());
        EXPECT_TRUE(anthropicField(sheet.get())->draft().isEmpty()) << "the draft does not outlive the sheet";
    }
}

TEST_F(SettingsSheetTest, AKeyWithALineBreakIsRefusedAndNothingIsStored)
{
    AppModel& model = harness.start();
    auto sheet = openSheet();
    // Pasted, as a key with a line break would arrive.
    QGuiApplication::clipboard()->setText(QStringLiteral("sk-ant-first\nsecond"));
    KeyField* anthropic = anthropicField(sheet.get());
    anthropic->entry()->setFocus();
    QTest::keyClick(anthropic->entry(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(anthropic->draft(), QStringLiteral("sk-ant-first\nsecond"));
    type(openaiField(sheet.get())->entry(), QStringLiteral("sk-good"));

    click(named<QPushButton>(sheet.get(), QStringLiteral("Speichern")));
    EXPECT_TRUE(sheet->isVisible()) << "the sheet stays open";
    EXPECT_TRUE(harness.keychain.items.isEmpty()) << "neither key is stored";
    EXPECT_TRUE(model.anthropicKey().isEmpty());
    const auto* message = anthropic->findChild<QLabel*>(QStringLiteral("keyError"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), QStringLiteral("Der Schlüssel enthält unzulässige Zeichen."));
    EXPECT_TRUE(anthropic->draft().isEmpty()) << "the refused key is cleared for a new try";
    EXPECT_FALSE(openaiField(sheet.get())->findChild<QLabel*>(QStringLiteral("keyError"))->isVisible());

    // A corrected key goes through.
    type(anthropic->entry(), QStringLiteral("sk-ant-fixed"));
    EXPECT_FALSE(message->isVisible()) << "typing hides the message";
    click(named<QPushButton>(sheet.get(), QStringLiteral("Speichern")));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(harness.keychain.items.value(anthropicAccount), QStringLiteral("sk-ant-fixed"));
    EXPECT_EQ(harness.keychain.items.value(openaiAccount), QStringLiteral("sk-good"));
}

TEST_F(SettingsSheetTest, BlankDraftRemovesTheStoredKeyAndEmptyDraftKeepsIt)
{
    harness.keychain.items.insert(anthropicAccount, QStringLiteral("sk-ant-old"));
    harness.keychain.items.insert(openaiAccount, QStringLiteral("sk-old"));
    AppModel& model = harness.start();
    ASSERT_TRUE(waitUntil([&] { return model.openaiKey() == u"sk-old"; }));
    ASSERT_TRUE(waitUntil([&] { return model.anthropicKey() == u"sk-ant-old"; }));
    auto sheet = openSheet();
    type(openaiField(sheet.get())->entry(), QStringLiteral("   "));
    click(named<QPushButton>(sheet.get(), QStringLiteral("Speichern")));
    EXPECT_FALSE(harness.keychain.items.contains(openaiAccount));
    EXPECT_EQ(harness.keychain.items.value(anthropicAccount), QStringLiteral("sk-ant-old"));
}

TEST_F(SettingsSheetTest, WarningNamesTheActiveProviderWithoutAKey)
{
    harness.keychain.items.insert(anthropicAccount, QStringLiteral("sk-ant-stored"));
    AppModel& model = harness.start();
    ASSERT_TRUE(waitUntil([&] { return model.anthropicKey() == u"sk-ant-stored"; }));
    auto sheet = openSheet();
    auto* warning = child<QLabel>(sheet.get(), QStringLiteral("activeKeyWarning"));
    auto* picker = child<QComboBox>(sheet.get(), QStringLiteral("aiModelPicker"));
    EXPECT_EQ(picker->accessibleName(), QStringLiteral("Aktives Modell"));

    ASSERT_EQ(AIModel::by(model.activeModelId()).provider, AIProvider::anthropic);
    EXPECT_FALSE(warning->isVisibleTo(sheet.get()));
    QString openaiModel;
    for (const AIModel& m : AIModel::all()) {
        if (m.provider == AIProvider::openai && openaiModel.isEmpty())
            openaiModel = m.id;
    }
    choose(picker, openaiModel);
    EXPECT_EQ(setting(AppModel::kActiveModelId).toString(), openaiModel);
    EXPECT_TRUE(warning->isVisibleTo(sheet.get()));
    EXPECT_EQ(warning->text(), QStringLiteral("Für das aktive Modell ist noch kein OpenAI-Key hinterlegt."));

    // An id that names no catalog row counts as the first row's provider.
    model.setActiveModelId(QStringLiteral("no-such-model"));
    EXPECT_EQ(warning->text(), QStringLiteral("Für das aktive Modell ist noch kein Anthropic-Key hinterlegt."));
}

TEST_F(SettingsSheetTest, LanguageAndBetaOptionAreStoredAtOnce)
{
    harness.start();
    auto sheet = openSheet();
    auto* language = child<QComboBox>(sheet.get(), QStringLiteral("appLanguagePicker"));
    QStringList shown;
    for (int i = 0; i < language->count(); ++i)
        shown << language->itemText(i);
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("System (Linux)"), QStringLiteral("Deutsch"), QStringLiteral("English"),
                           QStringLiteral("Français"), QStringLiteral("Svenska")}));
    choose(language, QStringLiteral("sv"));
    EXPECT_EQ(setting(AppModel::kAppLanguage).toString(), QStringLiteral("sv"));
    choose(language, QStringLiteral("de"));
    EXPECT_EQ(setting(AppModel::kAppLanguage).toString(), QStringLiteral("de"));

    click(child<QCheckBox>(sheet.get(), QStringLiteral("liveSpeakersToggle")));
    EXPECT_TRUE(setting(AppModel::kInterviewLiveSpeakers).toBool());
}

TEST_F(SettingsSheetTest, ChoosingALanguageRetranslatesTheOpenSheetAtOnce)
{
    AppPaths::setResourcesDirForTesting(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/parlenta")));
    harness.start();
    auto sheet = openSheet();
    auto* save = child<QPushButton>(sheet.get(), QStringLiteral("saveButton"));
    ASSERT_EQ(save->text(), QStringLiteral("Speichern"));
    // The pickers are announced by their labels, not by their entries.
    auto* language = child<QComboBox>(sheet.get(), QStringLiteral("appLanguagePicker"));
    auto* aiModel = child<QComboBox>(sheet.get(), QStringLiteral("aiModelPicker"));
    EXPECT_EQ(announced(language).toStdString(), "App-Sprache");
    EXPECT_EQ(announced(language, QAccessible::Value), language->currentText());
    EXPECT_EQ(announced(aiModel).toStdString(), "Aktives Modell");
    EXPECT_EQ(announced(aiModel, QAccessible::Value), aiModel->currentText());

    choose(language, QStringLiteral("en"));
    EXPECT_EQ(setting(AppModel::kAppLanguage).toString(), QStringLiteral("en")) << "stored before the sheet closes";
    // The change reaches the widgets as an event, without reopening anything.
    ASSERT_TRUE(waitUntil([&] { return save->text() == u"Save"; }));
    EXPECT_EQ(save->accessibleName(), QStringLiteral("Save"));
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(anthropicField(sheet.get())->removeButton()->text(), QStringLiteral("Remove"));
    EXPECT_EQ(announced(language).toStdString(), "App language");
    EXPECT_EQ(announced(aiModel).toStdString(), "Active model");
    EXPECT_EQ(language->itemText(3), QStringLiteral("Français")) << "language names read the same everywhere";
    // The processing line in English keeps its values and its decimal point.
    EXPECT_EQ(BusyView::statusText(0.424, 12.34), QStringLiteral("Transcribing… 42 %  ·  12.3 s"));

    choose(language, QStringLiteral("de"));
    EXPECT_TRUE(waitUntil([&] { return save->text() == u"Speichern"; }));
}

} // namespace
