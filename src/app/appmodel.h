#pragma once
// The one application model: every setting, both API keys, the model store,
// the history, the item on screen and the pending item, the state of a running
// transcription, and the flags that open the sheets. Views read its properties
// and call its operations; they keep no settings or files of their own.
//
// Lives on the GUI thread; every property is read and written there. Background
// work (the transcription run) goes through a TaskRunner, which hands its
// progress and its one result back to the GUI thread. Every
// setter notifies, also when the value does not change; the settings setters
// write their key at every assignment after construction, and construction
// writes nothing.
//
// The operations are split by feature: appmodel.cpp (fields, settings, keys,
// onboarding), appmodel_transcription.cpp (staging and the transcription run),
// appmodel_history.cpp (deleting and changing entries, corrections, exports),
// appmodel_refinement.cpp (the AI versions of an entry), appmodel_speakers.cpp
// (speaker detection), appmodel_links.cpp (the link import),
// appmodel_recording.cpp (the microphone, the memo and the live interview,
// and what a crash left of an interview).
//
// The model owns the recordings: the one memo Recorder and, from the start of
// an interview until its result is handed over or it is cancelled, the
// InterviewSession. Views bind to them and draw; closing or re-creating a
// view never ends or loses a recording.
//
// The history is the library's History: its entries, their documents read on
// demand, and the one storage queue that runs every later write or removal of
// a bundle in order. The model keeps which entry is shown and runs the
// workflows; it hands each change to the history and words the history's
// failures as its error message (a write that fails keeps the change in
// memory). A new transcription's bundle is stored by the transcription's
// worker, with the history's bundle creator, before the result appears.
//
// AI requests go through the program's one Smoother, on the GUI thread, which
// sends them without blocking it; the two service hosts are the settings
// "anthropicHost" and "openaiHost", read when a refinement starts.

#include "backgroundtask.h"
#include "failure.h"
#include "fileops.h"
#include "history.h"
#include "historyitem.h"
#include "interviewsession.h"
#include "microphoneaccess.h"
#include "pcmcapture.h"
#include "pendingitem.h"
#include "whispermodels.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class KeychainStore;
class Recorder;
class ModelStore;
class OpenFileChooser;
class SaveDestinationChooser;
class Smoother;
class SpeakerDetection;
struct ExportOutcome;
struct SmoothingResult;

class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString selectedModelId READ selectedModelId WRITE setSelectedModelId NOTIFY selectedModelIdChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(double busyElapsed READ busyElapsed NOTIFY busyElapsedChanged)
    Q_PROPERTY(double busyProgress READ busyProgress NOTIFY busyProgressChanged)
    Q_PROPERTY(bool showOnboarding READ showOnboarding WRITE setShowOnboarding NOTIFY showOnboardingChanged)
    Q_PROPERTY(bool linkBusy READ linkBusy NOTIFY linkChanged)
    Q_PROPERTY(double linkProgress READ linkProgress NOTIFY linkChanged)
    Q_PROPERTY(QString anthropicKey READ anthropicKey WRITE setAnthropicKey NOTIFY anthropicKeyChanged)
    Q_PROPERTY(QString openaiKey READ openaiKey WRITE setOpenaiKey NOTIFY openaiKeyChanged)
    Q_PROPERTY(QString activeModelId READ activeModelId WRITE setActiveModelId NOTIFY activeModelIdChanged)
    Q_PROPERTY(bool showSettings READ showSettings WRITE setShowSettings NOTIFY showSettingsChanged)
    Q_PROPERTY(bool showRecorder READ showRecorder WRITE setShowRecorder NOTIFY showRecorderChanged)
    Q_PROPERTY(bool speakerDetection READ speakerDetection WRITE setSpeakerDetection NOTIFY speakerDetectionChanged)
    Q_PROPERTY(int speakerCount READ speakerCount WRITE setSpeakerCount NOTIFY speakerCountChanged)
    Q_PROPERTY(QString appLanguage READ appLanguage WRITE setAppLanguage NOTIFY appLanguageChanged)
    Q_PROPERTY(bool interviewActive READ interviewActive WRITE setInterviewActive NOTIFY interviewActiveChanged)
    Q_PROPERTY(bool interviewRecording READ interviewRecording NOTIFY interviewRecordingChanged)
    Q_PROPERTY(bool interviewLiveSpeakers READ interviewLiveSpeakers WRITE setInterviewLiveSpeakers NOTIFY
                   interviewLiveSpeakersChanged)

public:
    // The services the model works with, made and owned by the application
    // entry (tests make their own). None of them is owned by the model.
    struct Services {
        ModelStore* modelStore = nullptr; // required
        KeychainStore* keychain = nullptr; // required
        QSettings* settings = nullptr; // required
        // The library's entries and its storage queue (required); outlives
        // the model.
        History* history = nullptr;
        OpenFileChooser* openChooser = nullptr; // none: the open panel does nothing
        SaveDestinationChooser* saveChooser = nullptr; // none: exports do nothing
        // Whether the microphone may be used (required): the system's answer
        // in the program (always granted on Linux). Handed to the recorder
        // and the interview.
        MicrophoneAccess* microphone = nullptr;
        // The AI passes (required); the model is its one user. Passes still
        // running when the model goes are dropped (Smoother::dropAll), so the
        // Smoother may outlive it.
        Smoother* smoother = nullptr;
        // The acoustic speaker detection of entries and of the live
        // interview; required, outlives the model.
        const SpeakerDetection* speakerDetection = nullptr;
        // The parts of each live interview (capture and recognition required;
        // speaker separation, the one-second timer): the program hands the
        // system's capture and the whisper recognizer's loader. Empty speaker
        // separation is speakerDetection's, and the microphone is always the
        // one above.
        InterviewSession::Dependencies interview;
        // The memo's PCM copy beside the encoder; none: the system's.
        PcmCaptureFactory memoCapture;
        // At start, interview recordings a crash left in the private
        // temporary folder are stored (RecordingRecovery); tests that leave
        // recordings of their own there may switch it off.
        bool recoverRecordings = true;
    };

    struct LanguageChoice {
        QString code;
        QString label; // German key, looked up by the view
    };

    // The settings keys.
    static constexpr const char* kSelectedModelId = "selectedModelId";
    static constexpr const char* kTranscribeLanguage = "transcribeLanguage";
    static constexpr const char* kActiveModelId = "activeModelId";
    static constexpr const char* kSpeakerDetection = "speakerDetection";
    static constexpr const char* kSpeakerCount = "speakerCount";
    static constexpr const char* kAppLanguage = "appLanguage";
    static constexpr const char* kInterviewLiveSpeakers = "interviewLiveSpeakers";
    static constexpr const char* kOnboardingDone = "onboardingDone";

    // The 21 extensions the open panel accepts, in order.
    static const QStringList& openPanelExtensions();
    // The transcription languages the setup card offers, in order.
    static const QList<LanguageChoice>& languages();

    explicit AppModel(const Services& services, QObject* parent = nullptr);
    ~AppModel() override;

    // --- fields ---
    ModelStore* modelStore() const { return services_.modelStore; }
    QString selectedModelId() const { return selectedModelId_; }
    void setSelectedModelId(const QString& id);
    QString language() const { return language_; }
    void setLanguage(const QString& code);
    bool isBusy() const { return isBusy_; }
    double busyElapsed() const { return busyElapsed_; }
    double busyProgress() const { return busyProgress_; }
    std::optional<QString> errorMessage() const { return errorMessage_; }
    void setErrorMessage(const std::optional<QString>& message);
    // The shown entry: a copy of the entry with the current id, or none.
    // Always read.
    std::optional<HistoryItem> current() const;
    std::optional<QString> currentId() const { return currentId_; }
    // Shows the entry with the item's id. An entry the history holds is shown
    // as the history has it, its document read first; when that no longer
    // reads, the entry leaves the history, the error message says so and the
    // current entry stays as it was. Any other entry is kept as the one
    // current entry outside the history until the history holds it.
    void setCurrent(const std::optional<HistoryItem>& item);
    // The entries, newest first. An entry listed at start holds only its
    // listed fields until its document is read (HistoryItem::unread): read
    // entries through item(), or look at the listed fields alone.
    const QList<HistoryItem>& history() const { return services_.history->entries(); }
    // The entry with this id, read: the history's, else the current entry
    // kept outside it; null when neither has it. An unread entry's document is
    // read now; when it no longer reads, null, and the entry leaves the
    // history (with the error message) once the caller has returned to the
    // event loop. Valid until the next change.
    const HistoryItem* item(const QString& id);
    // The history's entry with this id as the history list shows it, its
    // document never read here (it may be unread); null when the history does
    // not hold it. For the list's rows, which show the listed fields alone.
    const HistoryItem* listedItem(const QString& id) const;
    std::optional<PendingItem> pending() const { return pending_; }
    void setPending(const std::optional<PendingItem>& item);
    bool showOnboarding() const { return showOnboarding_; }
    void setShowOnboarding(bool show);
    bool linkBusy() const { return linkBusy_; }
    std::optional<QString> linkStatus() const { return linkStatus_; }
    double linkProgress() const { return linkProgress_; }
    QString anthropicKey() const { return anthropicKey_; }
    void setAnthropicKey(const QString& key); // the field only; see saveAnthropicKey
    QString openaiKey() const { return openaiKey_; }
    void setOpenaiKey(const QString& key);
    QString activeModelId() const { return activeModelId_; }
    void setActiveModelId(const QString& id);
    bool showSettings() const { return showSettings_; }
    void setShowSettings(bool show);
    bool showRecorder() const { return showRecorder_; }
    void setShowRecorder(bool show);
    bool speakerDetection() const { return speakerDetection_; }
    void setSpeakerDetection(bool on);
    int speakerCount() const { return speakerCount_; }
    void setSpeakerCount(int count);
    QString appLanguage() const { return appLanguage_; }
    void setAppLanguage(const QString& code); // also switches the text lookup
    // The status line of the entry's running speaker detection; none when
    // none runs for it. Each entry's run has its own.
    std::optional<QString> speakerStatus(const QString& id) const;
    bool interviewActive() const { return interviewActive_; }
    // Clearing it drops the interview's session, unless that still holds a
    // recording (recording, interrupted or finishing): the interview mode
    // then stays, and ends only through stopInterview() or cancelInterview().
    void setInterviewActive(bool active);
    // The interview's session holds a recording not yet handed over or
    // cancelled; staging another item is ignored meanwhile (as while a
    // transcription runs). The session's own state.
    bool interviewRecording() const;
    // A new item (a file, a recording, an interview, a link) may be staged:
    // no transcription runs and no interview records.
    bool mayStage() const { return !isBusy_ && !interviewRecording(); }
    // A recording would end with the program: an interview holds one, or a
    // memo records or is being handed over.
    bool recordingRunning() const;
    bool interviewLiveSpeakers() const { return interviewLiveSpeakers_; }
    void setInterviewLiveSpeakers(bool on);

    // --- computed ---
    WhisperModel selectedModel() const; // the selected row, else the catalog's second row
    QString activeKey() const; // the key of the active AI model's provider
    // A key of the active provider is stored and may be sent (ApiKey::isSendable).
    bool hasActiveKey() const;
    QLocale appLocale() const;

    // --- keys and onboarding (appmodel.cpp) ---
    // Trims the text; an empty text removes the stored key. A text with control
    // characters is refused: the message says so and field and stored key stay.
    void saveAnthropicKey(const QString& text);
    void saveOpenAIKey(const QString& text);
    void finishOnboarding();

    // --- staging and transcription (appmodel_transcription.cpp) ---
    void stage(const QString& url, const std::optional<QString>& displayName = std::nullopt);
    void stageRecording();
    void stageInterview();
    void openPanel();
    void reTranscribe(const HistoryItem& item);
    void startPending();
    void transcribe(const QString& url, const std::optional<QString>& displayName = std::nullopt);
    void cancelTranscription();

    // --- recording and the live interview (appmodel_recording.cpp) ---
    MicrophoneAccess& microphone();
    // What a new InterviewSession is made with.
    InterviewSession::Dependencies interviewDependencies();
    // The memo recorder of the recording sheet; lives as long as the model.
    Recorder& recorder();
    // Starts a memo (asks for access when needed).
    void startMemo();
    // Ends the memo; once its file is finished, closes the sheet
    // (showRecorder false) and transcribes it as "Aufnahme " and the date.
    // Nothing when no memo was recorded.
    void stopMemo();
    // Ends the memo, deletes its file and closes the sheet.
    void cancelMemo();
    // The memo is stopped and its file not yet handed over.
    bool memoHandingOver() const { return memoHandingOver_; }
    // The running interview's session from startPending() until it is
    // handed over, cancelled or dropped; null otherwise.
    InterviewSession* interviewSession() const { return interview_.get(); }
    // "Stopp & Speichern": stops the session; its result goes to
    // finishInterview(), no result ends the interview mode.
    void stopInterview();
    // "Abbrechen": deletes the recording and ends the interview mode.
    void cancelInterview();
    // Ends the interview mode and stores a finished interview as a bundle
    // named "Interview " and the date, returns at once. The bundle is written
    // on the storage queue; the new entry then goes to the top of the history
    // and is shown. The recording in the temporary folder is deleted only
    // once the bundle's audio copy exists with its size; when the bundle
    // cannot be made, the entry stays unsaved in memory with the recording as
    // its audio and the reason is shown. An interview whose recognition worked
    // and found no speech is discarded with its recording; one whose
    // recognition failed is stored (without text when nothing was recognised)
    // and the engine's error is shown, so that it can be transcribed again.
    // Starts no speaker detection; the interview's speaker text, if any, goes
    // into the entry and its bundle.
    void finishInterview(const InterviewResult& interview);

    // --- link import (appmodel_links.cpp) ---
    // Resolves a pasted link and downloads its media file into the private
    // temporary folder, and returns at once; then stages the file under the
    // media's title. Nothing while a transcription or another import runs, or
    // for a blank text. While it runs linkBusy is set, linkStatus says whether
    // the link is being resolved or its episode loaded, and linkProgress holds
    // the download's fraction; all three are at rest again before the file is
    // staged or a failure shows its text. A download that ends while an
    // interview runs is staged when the interview ends; one that ends while a
    // transcription runs is not staged. The hosts, time-outs and size caps
    // are the settings of LinkConfig, read when an import starts.
    void stageLink(const QString& text);

    // --- history, corrections, exports (appmodel_history.cpp) ---
    void deleteItem(const HistoryItem& item);
    void updateItem(const QString& id, const std::function<void(HistoryItem&)>& change);
    void addCorrection(const HistoryItem& item, const Correction& correction);
    void removeCorrection(const HistoryItem& item, const QUuid& id);
    void persistCorrections(const QString& id);
    QString plainText(const HistoryItem& item, bool withTimestamps) const;
    QString srt(const HistoryItem& item) const;
    // The PDF is written off the GUI thread once its destination is chosen;
    // a failure is shown when it is known.
    void exportPDF(const QString& defaultName, const QString& title, const QString& body);
    void exportDocx(const QString& defaultName, const QString& title, const QString& body);
    // Plain text and subtitles: written as UTF-8 where the user chooses.
    void exportText(const QString& defaultName, const QString& text);

    // --- AI refinement (appmodel_refinement.cpp) ---
    // Refines the entry's text (its speaker text when it has one, else the
    // recognized text; corrections not applied) at level 1 to 3 with the
    // active AI model and its provider's key, and returns at once. Without a
    // usable key: the no-key message and the settings sheet, nothing sent.
    // While it runs the entry's smoothingLevel holds the level, and another
    // call for the entry does nothing; an entry the model does not hold, or
    // without text, is not refined. The answer replaces the level's version in
    // the entry and, through the storage queue, in its bundle (a failed write
    // is shown, the version stays in memory); a failure clears the level and
    // shows the error's text. Any other level does nothing.
    void smooth(const HistoryItem& item, int level);

    // --- speaker detection (appmodel_speakers.cpp) ---
    // Finds the entry's speakers and returns at once; nothing when a run for
    // the entry is going. With its audio copy at hand the speaker detection
    // service separates the voices acoustically (speakerCount clusters or its
    // threshold) and numbers them; the AI names them when a key is stored and
    // two clusters were heard. Without audio the AI splits the text (no key:
    // the no-key message and the settings sheet). While it runs the entry's speakerBusy is set and
    // speakerStatus(id) says how far it is; the result replaces the entry's
    // speaker text and, through the storage queue, its bundle's; a failure
    // shows its text. Runs of different entries go on side by side.
    void detectSpeakers(const HistoryItem& item);
    // Ends the entry's speaker detection silently; nothing when none runs.
    // The entry stays busy until the run has noticed.
    void cancelSpeakers(const HistoryItem& item);

    // Waits until the running transcription's worker, every queued bundle
    // write and every PDF export have ended (tests, shutdown). Their results
    // arrive on the GUI thread afterwards, as queued calls. A speaker
    // separation still going is not waited for: the model's destruction
    // cancels it.
    void waitForWorkers();

signals:
    void selectedModelIdChanged();
    void languageChanged();
    void busyChanged();
    void busyElapsedChanged();
    void busyProgressChanged();
    void errorMessageChanged();
    void currentChanged(); // another entry (or none) is current; also on every assignment
    void historyChanged(); // entries were added to or removed from the history
    void itemChanged(const QString& id); // one entry's changeable fields changed, once per change
    void pendingChanged();
    void showOnboardingChanged();
    void linkChanged();
    void anthropicKeyChanged();
    void openaiKeyChanged();
    void activeModelIdChanged();
    void showSettingsChanged();
    void showRecorderChanged();
    void speakerDetectionChanged();
    void speakerCountChanged();
    void appLanguageChanged();
    void speakerStatusChanged();
    void interviewActiveChanged();
    void interviewRecordingChanged();
    void interviewSessionChanged(); // another session (or none)
    void memoChanged(); // memoHandingOver
    void interviewLiveSpeakersChanged();

private:
    void readSettings();
    // The services' Smoother, its hosts set as the settings say now: every
    // AI pass starts through it.
    Smoother& smoother();
    void writeSetting(const char* key, const QVariant& value);
    void loadKeys();
    void saveKey(const QString& text, const QString& account, QString& field, void (AppModel::*changed)());
    // What the history's signals do to the shown entry and the error message.
    void connectHistory();
    void historyWriteFailed(History::Write what, const QString& reason);
    // The entry with this id as it is, read or not: the history's, else the
    // current entry kept outside it.
    const HistoryItem* findItem(const QString& id) const;
    // The entry with this id, read; null when there is none or it no longer
    // reads, in which case it leaves the history at once.
    HistoryItem* readItem(const QString& id);
    void stageItem(const PendingItem& item);
    void finishBusy();
    void runFinished(const HistoryItem& item, const std::optional<QString>& storeError);
    void showExportOutcome(const ExportOutcome& outcome);
    void runFailed(const Failure& failure);
    void beginInterview();
    void dropInterview();
    void recoverRecordings();
    void refined(const QString& id, const std::optional<QString>& bundle, int level, const SmoothingResult& result);
    struct SpeakerRun;
    SpeakerRun* speakerRun(const QString& id, quint64 serial);
    // Registers a new run of the entry (with the acoustic run's cancellation,
    // if any) and marks the entry busy.
    SpeakerRun& startSpeakerRun(const QString& id);
    void setSpeakerStatus(const QString& id, quint64 serial, const QString& status);
    void speakersNamed(const QString& id, quint64 serial, const SmoothingResult& result);
    void finishSpeakers(const QString& id, quint64 serial, const QString& text);
    void failSpeakers(const QString& id, quint64 serial, const std::optional<QString>& message);
    // Notes a change of the entry's rules until its bundle holds it.
    void noteCorrectionChange(const QString& id, const CorrectionChange& change);
    // The shown entry's rules after a write of them.
    void correctionsStored(const QString& id, const QList<Correction>& rules);
    struct LinkDownload;
    void downloadLink(const LinkDownload& media);
    void endLink(const std::optional<QString>& failure);
    void stageDownloadedLink();

    // What the transcription's worker hands back: the new entry, or the failure.
    struct RunOutcome {
        std::optional<HistoryItem> item; // set on success
        std::optional<QString> storeError; // the bundle could not be written
        Failure failure; // without an item: why there is none
    };

    Services services_;
    QString selectedModelId_;
    QString language_;
    bool isBusy_ = false;
    double busyElapsed_ = 0.0;
    double busyProgress_ = 0.0;
    std::optional<QString> errorMessage_;
    std::optional<QString> currentId_;
    // The current entry while the history does not hold it (a change of such
    // an entry stays here); none whenever the current entry is in the history.
    std::optional<HistoryItem> currentOutsideHistory_;
    std::optional<PendingItem> pending_;
    bool showOnboarding_ = false;
    bool linkBusy_ = false;
    std::optional<QString> linkStatus_;
    double linkProgress_ = 0.0;
    QString anthropicKey_;
    QString openaiKey_;
    QString activeModelId_;
    bool showSettings_ = false;
    bool showRecorder_ = false;
    bool speakerDetection_ = false;
    int speakerCount_ = 0;
    QString appLanguage_;
    // The speaker detections going on, by entry id.
    std::map<QString, std::shared_ptr<SpeakerRun>> speakerRuns_;
    quint64 nextSpeakerSerial_ = 1;
    bool interviewActive_ = false;
    bool interviewWasRecording_ = false; // what interviewRecordingChanged last said
    bool memoHandingOver_ = false;
    bool interviewLiveSpeakers_ = false;
    // A downloaded link waiting for the running interview to end: file and title.
    std::optional<std::pair<QString, QString>> downloadedLink_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<InterviewSession> interview_;

    QSet<QString> savedAccounts_; // keychain accounts the user saved or removed since start
    QTimer busyClock_; // 0.1 s while a transcription runs
    TaskRunner workers_{1}; // the transcription run
    TaskHandle transcribeTask_; // the running transcription, empty outside a run
    TaskRunner speakerWorkers_{4}; // the acoustic speaker separations, several entries at once
    TaskRunner linkWorkers_{1}; // the link import's resolution and download
    TaskRunner exports_{1}; // the PDF exports, written once their destination is chosen
};
