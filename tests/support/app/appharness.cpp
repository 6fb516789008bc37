/*
 * Builds an app model on private services and takes them down in an order that keeps its pointers
 * valid. The constructor points TMPDIR into the harness folder and opens the settings; start()
 * then makes the services from what the test has set so far and hands them to the model as plain
 * pointers. The model therefore goes first, after its workers have ended, both on a restart and in
 * the destructor. Keychain answers arrive through the event loop, so a test has to let it run.
 */
#include "appharness.h"

#include "apppaths.h"
#include "wavfile.h"
#include "whisperengine.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <cmath>

void MemoryKeychain::load(const QString& account, QObject* context, LoadCallback done)
{
    // Read now, not on delivery: a save between this call and the answer does not change what is
    // answered. No value means no entry, unlike a stored empty string.
    const std::optional<QString> value = items.contains(account) ? std::optional(items.value(account)) : std::nullopt;
    answerLater(context, [done, value] { done(value); });
}

void MemoryKeychain::save(const QString& key, const QString& account, QObject* context, DoneCallback done)
{
    // Stored at once; only the answer waits for the event loop.
    items.insert(account, key);
    if (done)
        answerLater(context, [done] { done({true, {}}); });
}

void MemoryKeychain::remove(const QString& account, QObject* context, DoneCallback done)
{
    items.remove(account);
    if (done)
        answerLater(context, [done] { done({true, {}}); });
}

void MemoryKeychain::answerLater(QObject* context, std::function<void()> answer)
{
    // Counted before the timer and taken back after the callback has run, so answered() stays
    // false during the callback.
    ++pending_;
    // Qt drops the call if the context is destroyed first, so no answer reaches a dead object.
    QTimer::singleShot(0, context ? context : this, [this, answer = std::move(answer)] {
        answer();
        --pending_;
    });
}

AppHarness::AppHarness()
{
    // A private temporary folder per test, so leftovers can be checked even
    // when tests run in parallel.
    oldTmpdir_ = qgetenv("TMPDIR");
    QDir().mkpath(tempDir());
    qputenv("TMPDIR", QFile::encodeName(tempDir()));
    QDir().mkpath(modelsDir());
    settings_ = std::make_unique<QSettings>(dir_.path() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    interview.capture = capture.factory();
    interview.loadModel = [](const QString& model) { return std::make_shared<WhisperEngine::Recognizer>(model); };
}

bool waitIdle(AppModel& model)
{
    return QTest::qWaitFor([&] { return !model.isBusy(); }, kRunTimeoutMs);
}

AppHarness::~AppHarness()
{
    // Workers may still use the services, so they have to end before anything is torn down.
    if (model_)
        model_->waitForWorkers();
    model_.reset();
    history_.reset();
    smoother_.reset();
    speakerDetection_.reset();
    modelStore_.reset();
    // qgetenv gives an empty value for an unset variable, so empty is restored as unset.
    if (oldTmpdir_.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmpdir_);
}

AppModel& AppHarness::start()
{
    if (model_) {
        model_->waitForWorkers();
        model_.reset(); // before the services it uses
    }
    modelStore_ = std::make_unique<ModelStore>(*settings_, modelsDir(), QString());
    smoother_ = std::make_unique<Smoother>(AIEndpoints::fromSettings(*settings_));
    // A copy, so the default config filled in below does not end up in the test's own parts.
    SpeakerDetection::Dependencies parts = speakers;
    if (!parts.config) {
        // Reads the settings at each call, so later changes count, but keeps the models folder
        // private.
        parts.config = [models = modelsDir(), settings = settings_.get()] {
            DiarizationModels::Config config = DiarizationModels::Config::fromSettings(*settings);
            config.dir = models;
            return config;
        };
    }
    speakerDetection_ = std::make_unique<SpeakerDetection>(std::move(parts));
    AppModel::Services services;
    services.modelStore = modelStore_.get();
    services.keychain = keychainInUse_ ? keychainInUse_ : &keychain;
    services.settings = settings_.get();
    history_ = std::make_unique<History>(bundleRoot(), createBundle);
    services.history = history_.get();
    services.openChooser = &openChooser;
    services.saveChooser = &saveChooser;
    services.microphone = &microphone;
    services.smoother = smoother_.get();
    services.speakerDetection = speakerDetection_.get();
    services.interview = interview;
    services.memoCapture = memoCapture;
    model_ = std::make_unique<AppModel>(services);
    return *model_;
}

void AppHarness::installTestModel()
{
    const QString target = modelsDir() + QStringLiteral("/ggml-base-q5_1.bin");
    // QFile::link does not replace an existing file.
    QFile::remove(target);
    QFile::link(QStringLiteral(PARLENTA_TEST_MODEL_INSTALLABLE), target);
    if (modelStore_)
        modelStore_->refresh();
}

void AppHarness::installFakeModel(const QString& id)
{
    const std::optional<WhisperModel> row = WhisperModel::byId(id);
    if (!row)
        return;
    QFile file(modelsDir() + u'/' + row->fileName);
    // One byte above the threshold, so the size passes whether the check is "at least" or "more
    // than".
    if (file.open(QIODevice::WriteOnly))
        file.resize(row->installedThresholdBytes() + 1); // sparse: nothing large is written
    file.close();
    if (modelStore_)
        modelStore_->refresh();
}

QString AppHarness::writeToneWav(const QString& name, double seconds)
{
    // Half a second gives 8000 samples and, at two bytes each, 16000 bytes.
    const int count = int(seconds * 16000);
    QByteArray pcm(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        const auto value = qint16(8000 * std::sin(2 * M_PI * 440.0 * i / 16000.0));
        // WAV samples are little-endian, low byte first: 8000 is 0x1F40 and is stored as 0x40,
        // 0x1F.
        pcm[2 * i] = char(value & 0xff);
        pcm[2 * i + 1] = char((value >> 8) & 0xff);
    }
    const QString path = dir_.path() + u'/' + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(WavFile::header(pcm.size(), 16000, 1, 16));
        file.write(pcm);
    }
    return path;
}

QStringList AppHarness::tempLeftovers() const
{
    QStringList files;
    const QDir tmp(tempDir());
    for (const QFileInfo& entry : tmp.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // Looks one level into folders and lists their entries as "folder/name". An empty folder
        // adds nothing and so does not count as a leftover.
        if (entry.isDir()) {
            const QDir inner(entry.filePath());
            for (const QString& name : inner.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                files << entry.fileName() + u'/' + name;
        } else {
            files << entry.fileName();
        }
    }
    return files;
}
