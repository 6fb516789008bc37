#include "keychainstore.h"

#include "apikey.h"
#include "localized.h"

#include <QMetaObject>

#include <utility>

#include <qt6keychain/keychain.h>

namespace {

// A job has no parent: it deletes itself once it has finished. The Secret
// Service answers later and hands that answer to the job itself, so a job
// deleted with its store before the answer came would be used after it was
// freed; the connections to the store or a context end with them instead.
template <typename JobType> JobType* newJob(const QString& service)
{
    auto* job = new JobType(service);
    job->setAutoDelete(true);
    return job;
}

// Calls `done` later on the context's thread, as a job's result would be.
void reportLater(QObject* context, const KeychainStore::DoneCallback& done, const KeychainStore::Result& result)
{
    if (!done)
        return;
    QMetaObject::invokeMethod(
        context, [done, result] { done(result); }, Qt::QueuedConnection);
}

QString withReason(const QString& message, const QKeychain::Job* job)
{
    const QString reason = job->errorString().trimmed();
    return reason.isEmpty() ? message : message + QStringLiteral(" (") + reason + u')';
}

} // namespace

QString KeychainStore::defaultService()
{
    return QStringLiteral("de.quendel.parlenta");
}

QString KeychainStore::anthropicAccount()
{
    return QStringLiteral("anthropic-api-key");
}

QString KeychainStore::openaiAccount()
{
    return QStringLiteral("openai-api-key");
}

KeychainStore::KeyCheck KeychainStore::checkKey(const QString& text)
{
    KeyCheck check;
    const QString key = text.trimmed();
    if (!ApiKey::isSendable(key)) {
        check.error = loc::tr("Der Schlüssel enthält unzulässige Zeichen.");
        return check;
    }
    check.key = key;
    return check;
}

KeychainStore::KeychainStore(QString service, QObject* parent)
    : QObject(parent)
    , service_(std::move(service))
{
}

KeychainStore::~KeychainStore() = default;

void KeychainStore::load(const QString& account, QObject* context, LoadCallback done)
{
    auto* job = newJob<QKeychain::ReadPasswordJob>(service_);
    job->setKey(account);
    connect(job, &QKeychain::Job::finished, context ? context : this,
            [done = std::move(done)](QKeychain::Job* finished) {
                std::optional<QString> key;
                if (finished->error() == QKeychain::NoError) {
                    const QString stored = static_cast<QKeychain::ReadPasswordJob*>(finished)->textData();
                    // Hand out only what a save would have accepted.
                    const KeyCheck check = checkKey(stored);
                    if (check.ok() && !check.key.isEmpty())
                        key = check.key;
                }
                if (done)
                    done(key);
            });
    job->start();
}

void KeychainStore::save(const QString& key, const QString& account, QObject* context, DoneCallback done)
{
    QObject* receiver = context ? context : this;
    const KeyCheck check = checkKey(key);
    if (!check.ok()) {
        reportLater(receiver, done, {false, check.error});
        return;
    }
    if (check.key.isEmpty()) {
        reportLater(receiver, done, {false, loc::tr("Der Schlüssel ist leer.")});
        return;
    }
    // A write job replaces the account's item in one step.
    auto* job = newJob<QKeychain::WritePasswordJob>(service_);
    job->setKey(account);
    job->setTextData(check.key);
    connect(job, &QKeychain::Job::finished, receiver, [done = std::move(done)](QKeychain::Job* finished) {
        if (!done)
            return;
        if (finished->error() == QKeychain::NoError)
            done({true, {}});
        else
            done({false,
                  withReason(loc::tr("Der Schlüssel konnte nicht im Schlüsselbund gespeichert werden."), finished)});
    });
    job->start();
}

void KeychainStore::remove(const QString& account, QObject* context, DoneCallback done)
{
    auto* job = newJob<QKeychain::DeletePasswordJob>(service_);
    job->setKey(account);
    connect(job, &QKeychain::Job::finished, context ? context : this,
            [done = std::move(done)](QKeychain::Job* finished) {
                if (!done)
                    return;
                const QKeychain::Error error = finished->error();
                if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
                    done({true, {}});
                else
                    done({false,
                          withReason(loc::tr("Der Schlüssel konnte nicht aus dem Schlüsselbund entfernt werden."),
                                     finished)});
            });
    job->start();
}
