#pragma once
// The detail column's empty state: a dashed drop target for one audio or video
// file, buttons that open a file, stage a recording or a live interview, the
// link field that hands a pasted podcast or media link to the link import, and
// a hint that opens the settings while no whisper model is installed.
//
// Keeps only view state (the hover flag and the link text, both fresh for each
// drop zone); everything else is read from and written to the AppModel. A
// dropped file is staged from a queued call, after the drop has been answered,
// because staging replaces this view. GUI thread only.

#include <QWidget>

class ActivitySpinner;
class AppModel;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class SlimProgressBar;

class DropZone : public QWidget {
    Q_OBJECT
public:
    DropZone(AppModel& model, QWidget* parent = nullptr);

    bool isTargeted() const { return targeted_; }

    // Hands the link text, trimmed, to the link import; nothing when blank.
    void submitLink();
    // Answers whether a drop of this data is taken; a first URL that is a local
    // file is staged (later, from the event loop).
    bool handleDrop(const QMimeData* mime);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void setTargeted(bool targeted);
    void updateLinkState();
    void placeButtonSpinner();
    void updateModelHint();
    void updateSymbol();

    AppModel& model_;
    bool targeted_ = false;

    QLabel* symbol_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* recordButton_ = nullptr;
    QPushButton* interviewButton_ = nullptr;
    QLabel* linkSymbol_ = nullptr;
    QLineEdit* linkField_ = nullptr;
    QPushButton* linkButton_ = nullptr;
    ActivitySpinner* linkButtonSpinner_ = nullptr;
    QWidget* progressRow_ = nullptr;
    SlimProgressBar* progressBar_ = nullptr;
    QLabel* percentLabel_ = nullptr;
    ActivitySpinner* progressSpinner_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QPushButton* modelHint_ = nullptr;
};
