// The help names what the controls show, in both of its languages: the AI
// levels as the refinement menu lists them, the app languages as the settings'
// picker shows them (in its order) and the spoken languages as the setup
// card's picker does. A renamed control fails here instead of leaving the
// help behind.
#include "appharness.h"
#include "helpcontent.h"
#include "languagemanager.h"
#include "pendingitem.h"
#include "refinementcontrol.h"
#include "settingssheet.h"
#include "transcribesetupview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>

namespace {

// Returns a reference into the list, so the list must outlive the result. An unknown id is
// recorded as a failure and the first section is handed back, because ASSERT cannot be used in a
// function that returns a value. The list must not be empty, as front() needs an element.
const HelpSection& section(const std::vector<HelpSection>& list, const char* id)
{
    for (const HelpSection& candidate : list) {
        if (candidate.id == QLatin1String(id))
            return candidate;
    }
    ADD_FAILURE() << "no section " << id;
    return list.front();
}

QStringList bulletsOf(const HelpSection& section)
{
    QStringList bullets;
    for (const HelpBlock& block : section.blocks) {
        if (block.kind == HelpBlock::Kind::Bullets)
            bullets << block.texts;
    }
    return bullets;
}

// The blank between texts keeps the end of one from running into the start of the next, which
// could form a name that no text contains.
QString joinedText(const HelpSection& section)
{
    QStringList texts;
    for (const HelpBlock& block : section.blocks)
        texts << block.texts;
    return texts.join(u' ');
}

QStringList items(const QComboBox* picker)
{
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i)
        texts << picker->itemText(i);
    return texts;
}

class HelpNamesTest : public ::testing::TestWithParam<const char*> {
protected:
    // The language is set before a test builds its control, so the control is created with the
    // texts of the tested language.
    void SetUp() override
    {
        model = &harness.start();
        model->setAppLanguage(QString::fromLatin1(GetParam()));
        QApplication::processEvents();
    }
    // The language is set through a static call and outlives the fixture, so it goes back to "de"
    // for whatever test runs next.
    void TearDown() override { LanguageManager::setLanguage(QStringLiteral("de")); }

    const std::vector<HelpSection>& help() const { return HelpContent::forLanguage(QString::fromLatin1(GetParam())); }

    AppHarness harness;
    AppModel* model = nullptr;
};

} // namespace

TEST_P(HelpNamesTest, AiLevelsAreTheRefinementMenusEntries)
{
    RefinementControl control;
    QStringList entries;
    for (QAction* action : control.menu()->actions())
        entries << action->text();
    // Both sizes are asserted before the loop, since it uses one index for the two lists.
    ASSERT_EQ(entries.size(), 3);
    const QStringList bullets = bulletsOf(section(help(), "ai"));
    ASSERT_EQ(bullets.size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The name must open its bullet in bold with the colon inside the markers: an entry X
        // needs a bullet starting with "**X:**".
        EXPECT_TRUE(bullets[i].startsWith(QStringLiteral("**") + entries[i] + QStringLiteral(":**")))
            << entries[i].toStdString() << " / " << bullets[i].toStdString();
    }
}

TEST_P(HelpNamesTest, AppLanguagesAreThePickersEntriesInItsOrder)
{
    SettingsSheet sheet(*model);
    const auto* picker = sheet.findChild<QComboBox*>(QStringLiteral("appLanguagePicker"));
    ASSERT_NE(picker, nullptr);
    const QStringList shown = items(picker);
    ASSERT_EQ(shown.size(), 5);
    QString bullet;
    for (const QString& candidate : bulletsOf(section(help(), "settings"))) {
        if (candidate.contains(shown.first()))
            bullet = candidate;
    }
    ASSERT_FALSE(bullet.isEmpty()) << "no bullet names " << shown.first().toStdString();
    qsizetype from = 0;
    for (const QString& name : shown) {
        const qsizetype at = bullet.indexOf(name, from);
        EXPECT_GE(at, 0) << name.toStdString() << " in order in " << bullet.toStdString();
        // Each search starts behind the previous hit, which enforces the order. A hit at 10 moves
        // the start to 11; a missing name gives -1, and the maximum then keeps 11 instead of
        // falling back to 0.
        from = std::max<qsizetype>(from, at + 1);
    }
}

TEST_P(HelpNamesTest, SpokenLanguagesAreTheSetupCardsEntries)
{
    PendingItem pending;
    pending.url = QStringLiteral("/nowhere/a.wav");
    pending.name = QStringLiteral("a.wav");
    TranscribeSetupView card(*model, pending);
    const auto* picker = card.findChild<QComboBox*>(QStringLiteral("languagePicker"));
    ASSERT_NE(picker, nullptr);
    const QStringList shown = items(picker);
    ASSERT_EQ(shown.size(), 5);
    const QString text = joinedText(section(help(), "languages"));
    // Only the presence of each name counts here, not its order.
    for (const QString& name : shown)
        EXPECT_TRUE(text.contains(name)) << name.toStdString();
}

// The generator appends the language to the test name, so a failure reads as "de" or "en" instead
// of an index.
INSTANTIATE_TEST_SUITE_P(BothLanguages, HelpNamesTest, ::testing::Values("de", "en"),
                         [](const auto& param) { return std::string(param.param); });
