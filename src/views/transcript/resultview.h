#pragma once
// The view of one finished transcript in the detail column: the file name
// with a line of facts, the player bar on the bundle's audio copy, the choice
// between the recognized text, the speaker view and the stored AI versions,
// the time-column switch, the transcript text with the word highlight that
// follows playback (a click seeks to a word, a selection a second before it),
// the row of correction rules and the action bar (speaker detection, AI
// refinement, transcribe again, correct, copy, export, show the bundle folder).
//
// The view holds the id of its entry and reads the entry from the
// application model; it never changes the entry itself. Its actions call the
// model, and each change of the entry arrives as the model's itemChanged with
// this id, on which the view redraws once: the view's choices, the player and
// an open correction sheet stay; new AI levels switch to the highest one, new
// speaker text to the speaker view. Another entry gets a view of its own. The
// audio copy is watched on disk: when it goes away the player lets it go and
// its bar disappears, and both come back with the file. GUI thread.

#include "correctionsheet.h"
#include "historyitem.h"
#include "playbackdevice.h"
#include "resultcontent.h"
#include "speakerturn.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class AudioPlayer;
class CorrectionChip;
class ElidingLabel;
class PlayerBar;
class QAction;
class QCheckBox;
class QFileSystemWatcher;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTextEdit;
class QToolButton;
class RefinementControl;
class SpeakerControl;
class SegmentedPicker;
class TranscriptTextView;

class ResultView final : public QWidget {
    Q_OBJECT
public:
    // Shows where a folder lies, in the desktop's file manager.
    using FolderOpener = std::function<void(const QUrl& folder)>;
    // Runs a task once, delayMs from now, on the GUI thread.
    using DelayedCall = std::function<void(int delayMs, std::function<void()> task)>;

    static constexpr int kCopiedResetMs = 1500;

    // The entry with this id, playing through the desktop's audio output.
    ResultView(AppModel& model, const QString& id, QWidget* parent = nullptr);
    // Plays through the given device (a fake one in tests); takes ownership.
    ResultView(AppModel& model, const QString& id, std::unique_ptr<PlaybackDevice> device, QWidget* parent = nullptr);
    ~ResultView() override;

    QString id() const { return id_; }
    // The shown entry as the model holds it now (an empty one should the
    // model no longer have it); valid until the model changes.
    const HistoryItem& item() const;

    // --- the view's state ---
    ResultContent::ViewChoice selectedView() const { return selectedView_; }
    void setSelectedView(ResultContent::ViewChoice view);
    bool showTimestamps() const { return showTimestamps_; }
    void setShowTimestamps(bool on);
    std::optional<qint64> viewingLevel() const;
    bool hasAudio() const;
    QString currentText() const; // what copy and the text exports take, corrections applied
    QString searchBase() const; // where the correction sheet counts
    QString metaString() const;
    QString exportBase() const;
    QString selectedText() const { return selectedText_; }
    bool copied() const { return copied_; }
    std::optional<CorrectionDraft> correctionFrom() const { return correctionFrom_; }
    CorrectionSheet* correctionSheet() const { return sheet_; }

    // Replaces the file manager call (tests).
    void setFolderOpener(FolderOpener opener);
    // Replaces the timer behind the end of the copy feedback (a fake clock in
    // tests).
    void setDelayedCall(DelayedCall call);

    // --- the actions ---
    void copyText();
    void exportText();
    void exportPDF();
    void exportDocx();
    void exportSubtitles();
    void showBundleFolder();
    void reTranscribe();
    // The AI menu's entry for a level: shows the stored version of the level,
    // or has the model refine the entry at that level.
    void chooseLevel(qint64 level);
    // Opens the correction sheet for the text (the selection or a given one).
    void requestCorrection(const QString& from);

    // --- the parts, for the window and for tests ---
    AudioPlayer* player() const { return player_; }
    PlayerBar* playerBar() const { return playerBar_; }
    TranscriptTextView* textView() const { return textView_; }
    QTextEdit* levelView() const { return levelView_; }
    SegmentedPicker* picker() const { return picker_; }
    QCheckBox* timestampsBox() const { return timestamps_; }
    QPushButton* reTranscribeButton() const { return reTranscribe_; }
    QPushButton* correctButton() const { return correct_; }
    QToolButton* copyButton() const { return copy_; }
    QPushButton* exportButton() const { return export_; }
    QMenu* exportMenu() const { return exportMenu_; }
    QList<CorrectionChip*> chips() const { return chips_; }
    RefinementControl* refinementControl() const { return refinement_; }
    SpeakerControl* speakerControl() const { return speaker_; }
    // The start of the action bar: the speaker control goes here, before the
    // AI control.
    QHBoxLayout* leadingActions() const { return leadingActions_; }

signals:
    void copiedChanged(bool copied);
    // The view drew its entry and its choices anew.
    void refreshed();

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    void retranslate();
    void updateIcons();
    void showChange(const QString& id);
    bool selectView(ResultContent::ViewChoice view); // without redrawing; false when already chosen
    void loadAudio();
    void watchAudio();
    void followAudioFile();
    void rebuildTurns();
    void refresh();
    void refreshText();
    void refreshChips();
    void refreshActions();
    void updatePlayback();
    void onSelectionText(const QString& text);
    void setCopied(bool copied);
    void closeSheet();

    AppModel& model_;
    QString id_; // the shown entry's
    AudioPlayer* player_;
    QFileSystemWatcher* audioWatcher_; // the audio copy and its folder
    FolderOpener folderOpener_;
    DelayedCall delayedCall_;

    bool showTimestamps_ = true;
    ResultContent::ViewChoice selectedView_;
    QList<SpeakerTurn> speakerTurns_;
    std::optional<QString> turnsText_; // the speaker text the turns were built from
    QList<qint64> levels_; // the AI levels seen last, ascending
    bool copied_ = false;
    std::optional<CorrectionDraft> correctionFrom_;
    QString selectedText_;
    QPointer<CorrectionSheet> sheet_;
    QList<Correction> chipRules_; // the rules the chips show
    QList<CorrectionChip*> chips_;

    ElidingLabel* title_ = nullptr;
    QLabel* meta_ = nullptr;
    PlayerBar* playerBar_ = nullptr;
    QWidget* controlsRow_ = nullptr;
    SegmentedPicker* picker_ = nullptr;
    QCheckBox* timestamps_ = nullptr;
    QStackedWidget* area_ = nullptr;
    TranscriptTextView* textView_ = nullptr;
    QTextEdit* levelView_ = nullptr;
    QScrollArea* chipScroll_ = nullptr;
    QWidget* chipRow_ = nullptr;
    QHBoxLayout* leadingActions_ = nullptr;
    RefinementControl* refinement_ = nullptr;
    SpeakerControl* speaker_ = nullptr;
    QPushButton* reTranscribe_ = nullptr;
    QPushButton* correct_ = nullptr;
    QToolButton* copy_ = nullptr;
    QPushButton* export_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    QAction* exportTxt_ = nullptr;
    QAction* exportPdf_ = nullptr;
    QAction* exportDocx_ = nullptr;
    QAction* exportSrt_ = nullptr;
    QAction* revealSeparator_ = nullptr;
    QAction* reveal_ = nullptr;
};
