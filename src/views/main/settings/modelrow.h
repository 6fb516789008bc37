#pragma once
// One speech model of the catalog in a list: a selection mark, name and size,
// its note, its download progress or why its last download failed, and the
// action that fits its state in the model store ("Laden", or delete for an
// installed model), plus a line for the model's Neural Engine encoder while
// the model is installed (on Linux its tooltip says the encoder serves the
// macOS build). Clicking an installed row (or Space while it has focus)
// selects it. Every control's accessible name says which model it belongs to.
// All state comes from the application model and its model store. Lives on
// the GUI thread.

#include "whispermodels.h"

#include <QString>
#include <QWidget>
#include <memory>

class AppModel;

class ModelRow : public QWidget {
    Q_OBJECT
public:
    ModelRow(AppModel& model, const WhisperModel& whisperModel, QWidget* parent = nullptr);
    ~ModelRow() override;

    const WhisperModel& whisperModel() const { return whisperModel_; }
    bool isInstalled() const;
    bool isSelected() const;

    // The store's first installed model, "small-q5_1" when none is.
    QString firstInstalled() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct LineWidgets; // the model line's widgets and the encoder line's
    void select();
    void deleteModel();
    void retranslate();
    void refresh();

    AppModel& model_;
    WhisperModel whisperModel_;
    std::unique_ptr<LineWidgets> widgets_;
};
