#pragma once
// Keeps the user's two AI API keys in the platform's secret store through
// QtKeychain (the Secret Service on Linux, the Keychain on macOS): one item
// per account, all under one service name.
//
// Lives on the GUI thread. QtKeychain jobs are asynchronous and report on the
// event loop of the thread that started them, so every operation returns at
// once and hands its result to a callback later, on that thread; nothing here
// blocks, so an unlock prompt of the secret store never freezes a window. Each
// callback is called exactly once, also on failure, unless its context object
// (which must live on the store's thread; none means the store) or the store
// is destroyed first: then it is dropped. Jobs run one after another in the
// order they were started, so a load started after a save sees the saved key.
//
// A key is never logged, shown, or written anywhere but the secret store;
// result messages never contain it. A save writes the new value over the old
// one in one step (never delete-then-write), so a failed or refused save keeps
// the stored key. Virtual so that tests of its users can put a fake in its place.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class KeychainStore : public QObject {
    Q_OBJECT
public:
    static QString defaultService(); // "de.quendel.parlenta"
    static QString anthropicAccount(); // "anthropic-api-key"
    static QString openaiAccount(); // "openai-api-key"

    // A typed key trimmed of white space and line breaks at both ends, or why
    // it is refused: a character inside it that ApiKey::isSendable does not
    // allow (line break, tab, NUL, zero-width space, a broken surrogate ...).
    // An empty text checks as an empty key.
    struct KeyCheck {
        QString key;
        QString error; // looked-up German message; empty when the key is usable
        bool ok() const { return error.isEmpty(); }
    };
    static KeyCheck checkKey(const QString& text);

    struct Result {
        bool ok = false;
        QString error; // German message for the user when !ok; never holds the key
    };
    using LoadCallback = std::function<void(const std::optional<QString>& key)>;
    using DoneCallback = std::function<void(const Result& result)>;

    // `service` is the item's service name; tests use their own.
    explicit KeychainStore(QString service = defaultService(), QObject* parent = nullptr);
    ~KeychainStore() override;

    QString service() const { return service_; }

    // The account's key, or none when there is no item, it cannot be read, or
    // what it holds is not a usable key.
    virtual void load(const QString& account, QObject* context, LoadCallback done);

    // Stores the checked key for the account, replacing any earlier one. A
    // refused or empty key is not written and the stored key stays.
    virtual void save(const QString& key, const QString& account, QObject* context, DoneCallback done = {});

    // Removes the account's item; removing an account without one succeeds.
    virtual void remove(const QString& account, QObject* context, DoneCallback done = {});

private:
    QString service_;
};
