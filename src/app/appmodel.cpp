#include "appmodel.h"

#include "aimodels.h"
#include "bundlestore.h"
#include "decoder.h"
#include "keychainstore.h"
#include "languagemanager.h"
#include "localized.h"
#include "modelstore.h"
#include "recorder.h"
#include "settingsreader.h"
#include "smoother.h"

#include <algorithm>

const QStringList& AppModel::openPanelExtensions()
{
    return Engine::mediaFileExtensions();
}

const QList<AppModel::LanguageChoice>& AppModel::languages()
{
    static const QList<LanguageChoice> choices = {
        {QStringLiteral("de"), QStringLiteral("Deutsch")},    {QStringLiteral("auto"), QStringLiteral("Automatisch")},
        {QStringLiteral("en"), QStringLiteral("Englisch")},   {QStringLiteral("fr"), QStringLiteral("Französisch")},
        {QStringLiteral("sv"), QStringLiteral("Schwedisch")},
    };
    return choices;
}

AppModel::AppModel(const Services& services, QObject* parent)
    : QObject(parent)
    , services_(services)
{
    Q_ASSERT(services_.modelStore && services_.keychain && services_.settings && services_.history
             && services_.microphone && services_.smoother && services_.speakerDetection);
    // The model store scanned its folder when it was made.
    readSettings();
    loadKeys();
    LanguageManager::setLanguage(appLanguage_);

    connectHistory();

    showOnboarding_ = !SettingsReader(*services_.settings).boolean(kOnboardingDone, false)
        && services_.modelStore->installed().isEmpty();

    if (services_.recoverRecordings)
        recoverRecordings();

    // A link downloaded while an interview ran is staged when it ends.
    connect(this, &AppModel::interviewActiveChanged, this, &AppModel::stageDownloadedLink);
    connect(this, &AppModel::busyChanged, this, &AppModel::stageDownloadedLink);

    busyClock_.setInterval(100);
    connect(&busyClock_, &QTimer::timeout, this, [this] {
        // Counts ticks: each one is 0.1 s however late it comes.
        busyElapsed_ += 0.1;
        emit busyElapsedChanged();
    });
}

AppModel::~AppModel()
{
    // The recordings end with the model: their files are patched, closed and
    // released, and the next start stores an interview that was recording.
    interview_.reset();
    recorder_.reset();
    services_.smoother->dropAll(); // a running refinement is dropped, its answer never arrives
    workers_.cancelAll();
    speakerWorkers_.cancelAll();
    linkWorkers_.cancelAll(); // ends the request under way
    workers_.waitForDone();
    speakerWorkers_.waitForDone();
    linkWorkers_.waitForDone();
    services_.history->waitForStorage(); // every change the user made reaches its bundle
}

void AppModel::waitForWorkers()
{
    workers_.waitForDone();
    services_.history->waitForStorage();
    exports_.waitForDone();
}

Smoother& AppModel::smoother()
{
    services_.smoother->setEndpoints(AIEndpoints::fromSettings(*services_.settings));
    return *services_.smoother;
}

void AppModel::readSettings()
{
    const SettingsReader s(*services_.settings);
    selectedModelId_ = s.text(kSelectedModelId, QStringLiteral("small-q5_1"));
    language_ = s.text(kTranscribeLanguage, QStringLiteral("de"));
    activeModelId_ = s.text(kActiveModelId, QStringLiteral("claude-opus-5"));
    speakerDetection_ = s.boolean(kSpeakerDetection, false);
    speakerCount_ = s.integer(kSpeakerCount, 0);
    appLanguage_ = s.text(kAppLanguage, QStringLiteral("system"));
    interviewLiveSpeakers_ = s.boolean(kInterviewLiveSpeakers, false);
}

void AppModel::loadKeys()
{
    // The keychain answers later on this thread; until then the keys are empty.
    // A key the user saved or removed meanwhile is not overwritten by the older
    // stored one.
    services_.keychain->load(KeychainStore::anthropicAccount(), this, [this](const std::optional<QString>& key) {
        if (key && anthropicKey_.isEmpty() && !savedAccounts_.contains(KeychainStore::anthropicAccount()))
            setAnthropicKey(*key);
    });
    services_.keychain->load(KeychainStore::openaiAccount(), this, [this](const std::optional<QString>& key) {
        if (key && openaiKey_.isEmpty() && !savedAccounts_.contains(KeychainStore::openaiAccount()))
            setOpenaiKey(*key);
    });
}

void AppModel::writeSetting(const char* key, const QVariant& value)
{
    services_.settings->setValue(QLatin1String(key), value);
    services_.settings->sync();
}

// --- simple fields ---

void AppModel::setSelectedModelId(const QString& id)
{
    selectedModelId_ = id;
    writeSetting(kSelectedModelId, id);
    emit selectedModelIdChanged();
}

void AppModel::setLanguage(const QString& code)
{
    language_ = code;
    writeSetting(kTranscribeLanguage, code);
    emit languageChanged();
}

void AppModel::setErrorMessage(const std::optional<QString>& message)
{
    errorMessage_ = message;
    emit errorMessageChanged();
}

std::optional<HistoryItem> AppModel::current() const
{
    if (!currentId_)
        return std::nullopt;
    // The current entry was read when it became current.
    if (const HistoryItem* entry = findItem(*currentId_)) {
        Q_ASSERT(entry->isRead());
        return *entry;
    }
    return std::nullopt;
}

void AppModel::setCurrent(const std::optional<HistoryItem>& item)
{
    if (!item) {
        currentId_.reset();
        currentOutsideHistory_.reset();
        emit currentChanged();
        return;
    }
    const QString id = item->id;
    if (services_.history->holds(id)) {
        if (!readItem(id))
            return; // it left the history, and the message says why
        currentId_ = id;
        currentOutsideHistory_.reset();
        emit currentChanged();
        return;
    }
    // Kept outside the history: a new value with the same id is a change of
    // the shown entry. A copy of an entry listed at start is read from its
    // bundle like the history's own.
    HistoryItem shown = *item;
    if (!services_.history->readInPlace(shown)) {
        setErrorMessage(loc::format("Das Transkript %@ konnte nicht gelesen werden.", {item->fileName}));
        return;
    }
    const bool changed = currentId_ == id && currentOutsideHistory_;
    currentId_ = id;
    currentOutsideHistory_ = std::move(shown);
    emit currentChanged();
    if (changed)
        emit itemChanged(id);
}

const HistoryItem* AppModel::item(const QString& id)
{
    return services_.history->holds(id) ? services_.history->item(id) : readItem(id);
}

const HistoryItem* AppModel::listedItem(const QString& id) const
{
    return services_.history->listed(id);
}

HistoryItem* AppModel::readItem(const QString& id)
{
    if (services_.history->holds(id))
        return services_.history->read(id);
    if (currentOutsideHistory_ && currentOutsideHistory_->id == id
        && services_.history->readInPlace(*currentOutsideHistory_))
        return &*currentOutsideHistory_;
    return nullptr;
}

const HistoryItem* AppModel::findItem(const QString& id) const
{
    if (const HistoryItem* entry = listedItem(id))
        return entry;
    if (currentOutsideHistory_ && currentOutsideHistory_->id == id)
        return &*currentOutsideHistory_;
    return nullptr;
}

void AppModel::setPending(const std::optional<PendingItem>& item)
{
    pending_ = item;
    emit pendingChanged();
}

void AppModel::setShowOnboarding(bool show)
{
    showOnboarding_ = show;
    emit showOnboardingChanged();
}

void AppModel::setAnthropicKey(const QString& key)
{
    anthropicKey_ = key;
    emit anthropicKeyChanged();
}

void AppModel::setOpenaiKey(const QString& key)
{
    openaiKey_ = key;
    emit openaiKeyChanged();
}

void AppModel::setActiveModelId(const QString& id)
{
    activeModelId_ = id;
    writeSetting(kActiveModelId, id);
    emit activeModelIdChanged();
}

void AppModel::setShowSettings(bool show)
{
    showSettings_ = show;
    emit showSettingsChanged();
}

void AppModel::setShowRecorder(bool show)
{
    showRecorder_ = show;
    emit showRecorderChanged();
}

void AppModel::setSpeakerDetection(bool on)
{
    speakerDetection_ = on;
    writeSetting(kSpeakerDetection, on);
    emit speakerDetectionChanged();
}

void AppModel::setSpeakerCount(int count)
{
    speakerCount_ = count;
    writeSetting(kSpeakerCount, count);
    emit speakerCountChanged();
}

void AppModel::setAppLanguage(const QString& code)
{
    appLanguage_ = code;
    writeSetting(kAppLanguage, code);
    LanguageManager::setLanguage(code);
    emit appLanguageChanged();
}

void AppModel::setInterviewActive(bool active)
{
    if (!active && interviewRecording())
        return; // the recording ends only with its own buttons
    interviewActive_ = active;
    if (!active)
        dropInterview();
    emit interviewActiveChanged();
}

void AppModel::setInterviewLiveSpeakers(bool on)
{
    interviewLiveSpeakers_ = on;
    writeSetting(kInterviewLiveSpeakers, on);
    emit interviewLiveSpeakersChanged();
}

void AppModel::connectHistory()
{
    const auto releaseHolds = [this] {
        services_.history->releaseHolds(currentOutsideHistory_ ? currentOutsideHistory_->audioPath : std::nullopt);
    };
    connect(services_.history, &History::changed, this, [this, releaseHolds] {
        // An entry the history now holds is the one copy of it.
        if (currentOutsideHistory_ && services_.history->holds(currentOutsideHistory_->id))
            currentOutsideHistory_.reset();
        emit historyChanged();
        releaseHolds();
    });
    connect(this, &AppModel::currentChanged, this, releaseHolds);
    connect(services_.history, &History::entryChanged, this, &AppModel::itemChanged);
    connect(services_.history, &History::entryDropped, this, [this](const QString& id, const QString& fileName) {
        if (currentId_ == id)
            setCurrent(std::nullopt);
        setErrorMessage(loc::format("Das Transkript %@ konnte nicht gelesen werden und wurde aus dem Verlauf entfernt.",
                                    {fileName}));
    });
    connect(services_.history, &History::writeFailed, this, &AppModel::historyWriteFailed);
    connect(services_.history, &History::correctionsStored, this, &AppModel::correctionsStored);
}

// --- computed ---

WhisperModel AppModel::selectedModel() const
{
    const QList<WhisperModel> all = WhisperModel::all();
    for (const WhisperModel& model : all) {
        if (model.id == selectedModelId_)
            return model;
    }
    return all.at(1);
}

QString AppModel::activeKey() const
{
    return AIModel::by(activeModelId_).provider == AIProvider::openai ? openaiKey_ : anthropicKey_;
}

QLocale AppModel::appLocale() const
{
    return LanguageManager::locale(appLanguage_);
}

// --- keys and onboarding ---

void AppModel::saveKey(const QString& text, const QString& account, QString& field, void (AppModel::*changed)())
{
    const KeychainStore::KeyCheck check = KeychainStore::checkKey(text);
    if (!check.ok()) {
        // Refused: the field and the stored key stay as they were.
        setErrorMessage(check.error);
        return;
    }
    savedAccounts_.insert(account);
    field = check.key;
    emit(this->*changed)();
    if (check.key.isEmpty())
        services_.keychain->remove(account, this);
    else
        services_.keychain->save(check.key, account, this);
}

void AppModel::saveAnthropicKey(const QString& text)
{
    saveKey(text, KeychainStore::anthropicAccount(), anthropicKey_, &AppModel::anthropicKeyChanged);
}

void AppModel::saveOpenAIKey(const QString& text)
{
    saveKey(text, KeychainStore::openaiAccount(), openaiKey_, &AppModel::openaiKeyChanged);
}

void AppModel::finishOnboarding()
{
    writeSetting(kOnboardingDone, true);
    if (!services_.modelStore->installed().contains(selectedModelId_)) {
        if (const std::optional<WhisperModel> first = services_.modelStore->firstInstalled())
            setSelectedModelId(first->id);
    }
    setShowOnboarding(false);
}
