#pragma once
// The settings dialog (560 x 720): the speech models, the two AI providers'
// API keys and the active AI model, the app language and a beta option.
// Every control but the keys writes its setting at once. The key fields are
// masked, start empty and are never filled from a stored key (a stored key
// only shows as "hinterlegt"); typed keys are stored only by "Speichern" and
// forgotten whichever way the dialog closes. A key the keychain check refuses
// keeps the dialog open with the reason under its field, and nothing is
// stored. Lives on the GUI thread.

#include <QDialog>
#include <memory>

class AppModel;

class SettingsSheet : public QDialog {
    Q_OBJECT
public:
    explicit SettingsSheet(AppModel& model, QWidget* parent = nullptr);
    ~SettingsSheet() override;

    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct SectionWidgets; // the headings, captions and controls of the sections, and the buttons
    void save();
    void retranslate();
    void refresh();

    AppModel& model_;
    std::unique_ptr<SectionWidgets> widgets_;
};
