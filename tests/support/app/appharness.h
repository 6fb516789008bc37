#pragma once
// A complete, private set of services for an AppModel under test: settings,
// models folder, bundle root and temporary folder inside one temporary
// directory, a keychain kept in memory (or a real one the test hands in),
// choosers that answer what the test says, a scripted microphone access, a
// speaker detection of replaceable parts and an interview that records from a
// fake capture the test fills (a test that wants the real microphone clears
// interview.capture). Lives on the test's
// main thread.

#include "appmodel.h"
#include "exports.h"
#include "fakepcmcapture.h"
#include "filechooser.h"
#include "keychainstore.h"
#include "modelstore.h"
#include "scriptedmicrophoneaccess.h"
#include "smoother.h"
#include "speakerdetection.h"

#include <QMap>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A keychain kept in memory. Answers later on the event loop, like the real one.
class MemoryKeychain : public KeychainStore {
public:
    MemoryKeychain()
        : KeychainStore(QStringLiteral("parlenta-test-memory"))
    {
    }
    void load(const QString& account, QObject* context, LoadCallback done) override;
    void save(const QString& key, const QString& account, QObject* context, DoneCallback done) override;
    void remove(const QString& account, QObject* context, DoneCallback done) override;

    QMap<QString, QString> items;
    // Whether every answer asked for has been delivered.
    bool answered() const { return pending_ == 0; }

private:
    void answerLater(QObject* context, std::function<void()> answer);

    int pending_ = 0;
};

class ScriptedOpenChooser : public OpenFileChooser {
public:
    std::optional<QString> chooseMediaFile(const QStringList& extensions) override
    {
        lastExtensions = extensions;
        ++calls;
        return answer;
    }
    std::optional<QString> answer;
    QStringList lastExtensions;
    int calls = 0;
};

class ScriptedSaveChooser : public SaveDestinationChooser {
public:
    std::optional<QString> chooseSaveFile(const QString& defaultName, FileKind kind) override
    {
        lastDefaultName = defaultName;
        lastKind = kind;
        return answer;
    }
    std::optional<QString> answer;
    QString lastDefaultName;
    FileKind lastKind = FileKind::Any;
};

// How long a test waits for a transcription of the test model.
constexpr int kRunTimeoutMs = 120000;

// Waits until the model's transcription has ended; false on a time-out.
bool waitIdle(AppModel& model);

class AppHarness {
public:
    AppHarness();
    ~AppHarness();

    // Makes the model; settings or files set up before this call are read.
    AppModel& start();
    AppModel& model() { return *model_; }

    QString root() const { return dir_.path(); }
    QString modelsDir() const { return dir_.path() + QStringLiteral("/models"); }
    QString bundleRoot() const
    {
        return bundleRoot_.isEmpty() ? dir_.path() + QStringLiteral("/Aufnahmen") : bundleRoot_;
    }
    // Another library root (a disk the test fills), before start().
    void setBundleRoot(const QString& root) { bundleRoot_ = root; }
    // Another keychain in place of the memory one (a real store in the
    // private Secret Service of scripts/with-test-services), before start();
    // the test keeps it alive as long as the model.
    void setKeychain(KeychainStore* store) { keychainInUse_ = store; }
    QString tempDir() const { return dir_.path() + QStringLiteral("/tmp"); }
    QSettings& settings() { return *settings_; }
    ModelStore& modelStore() { return *modelStore_; }

    // Puts the random-weight test model in place of the catalog's "base-q5_1"
    // row (a link, so nothing large is copied) and refreshes the store.
    void installTestModel();
    // A file of the given size under the model's name: passes the installed
    // test, but is no model.
    void installFakeModel(const QString& id);

    // Writes a 16 kHz mono WAV file of a sine tone into the harness folder.
    QString writeToneWav(const QString& name, double seconds);

    // Files left in the private temporary folder.
    QStringList tempLeftovers() const;

    MemoryKeychain keychain;
    History::BundleCreator createBundle; // none: the real bundle store
    ScriptedOpenChooser openChooser;
    ScriptedSaveChooser saveChooser;
    ScriptedMicrophoneAccess microphone;
    FakePcmCapture capture;
    // What each interview is made with; its capture is the fake one's factory
    // until a test changes it before start().
    InterviewSession::Dependencies interview;
    // The memo's PCM copy; none: the system's, on the test microphone.
    PcmCaptureFactory memoCapture;
    // The parts of the speaker detection the model and its interviews use;
    // an empty config reads the settings with the models in modelsDir().
    SpeakerDetection::Dependencies speakers;

private:
    QTemporaryDir dir_;
    QString bundleRoot_;
    KeychainStore* keychainInUse_ = nullptr; // none: the memory keychain
    QByteArray oldTmpdir_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<ModelStore> modelStore_;
    std::unique_ptr<History> history_;
    std::unique_ptr<Smoother> smoother_;
    std::unique_ptr<SpeakerDetection> speakerDetection_;
    std::unique_ptr<AppModel> model_;
};
