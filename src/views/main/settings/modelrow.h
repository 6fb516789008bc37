#pragma once
// One speech model of the catalog in a list: a selection mark, name and size,
// its note or its download progress, and the action that fits its state in
// the model store ("Laden", or delete for an installed model), plus a line for
// the model's Neural Engine encoder while the model is installed. Clicking an
// installed row (or Space while it has focus) selects it. All state comes
// from the application model and its model store. Lives on the GUI thread.

#include "whispermodels.h"

#include <QString>
#include <QWidget>

class AppModel;

class ModelRow : public QWidget {
    Q_OBJECT
public:
    ModelRow(AppModel& model, const WhisperModel& whisperModel, QWidget* parent = nullptr);
    ~ModelRow() override;

    const WhisperModel& whisperModel() const { return whisperModel_; }
    bool isInstalled() const;
    bool isSelected() const;

    // The first installed model of the catalog, "small-q5_1" when none is.
    QString firstInstalled() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Parts;
    void select();
    void deleteModel();
    void retranslate();
    void refresh();

    AppModel& model_;
    WhisperModel whisperModel_;
    Parts* parts_ = nullptr;
};
