#pragma once
// The card shown for a staged item before it is started: what was picked, the
// speech model, the spoken language, the speaker options and the start
// button. Every choice is written to the application model (and so to the
// settings) at once; the card keeps no state of its own beyond the item it
// shows. Lives on the GUI thread.

#include "pendingitem.h"

#include <QWidget>
#include <memory>

class AppModel;

class TranscribeSetupView : public QWidget {
    Q_OBJECT
public:
    TranscribeSetupView(AppModel& model, const PendingItem& pending, QWidget* parent = nullptr);
    ~TranscribeSetupView() override;

    // Selects the first installed model when the selected one is not
    // installed; with nothing installed the selection stays as it is.
    void ensureValidModel();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct CardWidgets; // the card's header, its setting rows with their controls, and the buttons
    void start();
    void retranslate();
    void refresh();

    AppModel& model_;
    PendingItem pending_;
    std::unique_ptr<CardWidgets> widgets_;
};
