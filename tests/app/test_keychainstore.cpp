// Runs against the real Secret Service: scripts/with-test-services gives each
// run a private D-Bus session with an unlocked gnome-keyring. Every test uses
// its own service name, so parallel tests never see each other's items.
#include "keychainstore.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QUuid>

namespace {

constexpr int kWaitMs = 30000;

class KeychainStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            << "needs a Secret Service: run through scripts/with-test-services";
    }

    void TearDown() override
    {
        for (const QString& account : {KeychainStore::anthropicAccount(), KeychainStore::openaiAccount()}) {
            remove(store, account);
            remove(other, account);
        }
    }

    std::optional<QString> load(KeychainStore& from, const QString& account)
    {
        bool done = false;
        std::optional<QString> key;
        from.load(account, &context, [&](const std::optional<QString>& value) {
            key = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs)) << "load never answered";
        return key;
    }

    KeychainStore::Result save(KeychainStore& to, const QString& key, const QString& account)
    {
        return wait([&](auto done) { to.save(key, account, &context, done); });
    }

    KeychainStore::Result remove(KeychainStore& from, const QString& account)
    {
        return wait([&](auto done) { from.remove(account, &context, done); });
    }

    template <typename Start> KeychainStore::Result wait(Start start)
    {
        bool done = false;
        KeychainStore::Result result;
        start([&](const KeychainStore::Result& r) {
            result = r;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs)) << "operation never answered";
        return result;
    }

    static QString testService()
    {
        return KeychainStore::defaultService() + QStringLiteral(".test-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    QObject context;
    KeychainStore store{testService()};
    KeychainStore other{testService()};
    const QString anthropic = KeychainStore::anthropicAccount();
    const QString openai = KeychainStore::openaiAccount();
};

} // namespace

TEST_F(KeychainStoreTest, SaveLoadReplaceRemove)
{
    EXPECT_EQ(load(store, anthropic), std::nullopt);

    EXPECT_TRUE(save(store, QStringLiteral("  sk-ant-first\n"), anthropic).ok);
    EXPECT_TRUE(save(store, QStringLiteral("sk-openai-1"), openai).ok);
    EXPECT_EQ(load(store, anthropic), QStringLiteral("sk-ant-first")); // trimmed
    EXPECT_EQ(load(store, openai), QStringLiteral("sk-openai-1"));
    EXPECT_EQ(load(other, anthropic), std::nullopt); // items belong to their service

    // A second save replaces the first; the other account is untouched.
    EXPECT_TRUE(save(store, QStringLiteral("sk-ant-zweiter-Schlüssel-äöü"), anthropic).ok);
    EXPECT_EQ(load(store, anthropic), QStringLiteral("sk-ant-zweiter-Schlüssel-äöü"));
    EXPECT_EQ(load(store, openai), QStringLiteral("sk-openai-1"));

    EXPECT_TRUE(remove(store, anthropic).ok);
    EXPECT_EQ(load(store, anthropic), std::nullopt);
    EXPECT_EQ(load(store, openai), QStringLiteral("sk-openai-1"));
    EXPECT_TRUE(remove(store, anthropic).ok) << "removing a missing item is no failure";
}

TEST_F(KeychainStoreTest, RefusedKeyLeavesStoredKey)
{
    ASSERT_TRUE(save(store, QStringLiteral("sk-good"), anthropic).ok);
    const QString refused[] = {
        QStringLiteral("sk-bad\nX-Injected: 1"),
        QStringLiteral("sk-bad\r\nmore"),
        QStringLiteral("sk\tbad"),
        QStringLiteral("sk-") + QChar(0) + QStringLiteral("bad"),
        QStringLiteral("sk-\u200Bbad"),
        QStringLiteral("sk-\u2028bad"),
        QStringLiteral("sk-\u0085bad"),
    };
    for (const QString& key : refused) {
        const KeychainStore::Result result = save(store, key, anthropic);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, QStringLiteral("Der Schlüssel enthält unzulässige Zeichen."));
        EXPECT_FALSE(result.error.contains(QStringLiteral("bad")));
    }
    const KeychainStore::Result empty = save(store, QStringLiteral(" \n "), anthropic);
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.error, QStringLiteral("Der Schlüssel ist leer."));
    EXPECT_EQ(load(store, anthropic), QStringLiteral("sk-good"));
}

TEST_F(KeychainStoreTest, CallbackIsDroppedWhenItsContextIsGone)
{
    bool called = false;
    auto gone = std::make_unique<QObject>();
    store.save(QStringLiteral("sk-late"), anthropic, gone.get(), [&](const KeychainStore::Result&) { called = true; });
    gone.reset();
    // The job still runs: a later load sees its key, and the dropped callback never ran.
    EXPECT_EQ(load(store, anthropic), QStringLiteral("sk-late"));
    EXPECT_FALSE(called);
}

TEST(KeychainStoreCheck, TrimsAndRefusesControlCharacters)
{
    struct Case {
        QString text;
        QString key; // empty when refused
        bool refused;
    };
    const Case cases[] = {
        {QStringLiteral("sk-abc"), QStringLiteral("sk-abc"), false},
        {QStringLiteral(" \t sk-abc \r\n"), QStringLiteral("sk-abc"), false},
        {QStringLiteral("sk-äöü-ß"), QStringLiteral("sk-äöü-ß"), false},
        {QStringLiteral("   "), QString(), false},
        {QStringLiteral("sk\nabc"), QString(), true},
        {QStringLiteral("sk\u007Fabc"), QString(), true},
        {QStringLiteral("\uFEFFsk-abc"), QString(), true},
        {QStringLiteral("sk-abc\u2029\u2028"), QStringLiteral("sk-abc"),
         false}, // line separators at the ends are trimmed
        {QStringLiteral("sk\u2029abc"), QString(), true},
        {QStringLiteral("sk-") + QChar(char16_t(0xD800)) + QStringLiteral("abc"), QString(), true}, // half a pair
        {QStringLiteral("sk-\U0001F511"), QStringLiteral("sk-\U0001F511"), false}, // a whole pair
    };
    for (const Case& c : cases) {
        const KeychainStore::KeyCheck check = KeychainStore::checkKey(c.text);
        EXPECT_EQ(!check.ok(), c.refused) << c.text.toStdString();
        EXPECT_EQ(check.key, c.key) << c.text.toStdString();
    }
}

TEST_F(KeychainStoreTest, StoreReleasedWhileItsJobsRun)
{
    // The keychain answers later; a store that goes first must neither crash
    // on that answer nor lose the write it started.
    const QString service = testService();
    bool called = false;
    {
        KeychainStore gone{service};
        gone.save(QStringLiteral("sk-outlives-store"), anthropic, nullptr,
                  [&](const KeychainStore::Result&) { called = true; });
        gone.load(anthropic, nullptr, [&](const std::optional<QString>&) { called = true; });
    }
    KeychainStore later{service};
    EXPECT_EQ(load(later, anthropic), QStringLiteral("sk-outlives-store"));
    EXPECT_TRUE(remove(later, anthropic).ok);
    EXPECT_FALSE(called);
}
