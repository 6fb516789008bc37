#pragma once
// The first-run wizard (580 x 600) in four steps: welcome, a speech model to
// download, optional API keys with the active AI model, done. Only its own
// buttons end it, through AppModel::finishOnboarding(); neither Escape nor
// the window's close button closes it while the model still asks for it.
// When the model's showOnboarding turns false the wizard closes itself.
// Lives on the GUI thread.

#include <QDialog>
#include <memory>

class AppModel;

class OnboardingWizard : public QDialog {
    Q_OBJECT
public:
    explicit OnboardingWizard(AppModel& model, QWidget* parent = nullptr);
    ~OnboardingWizard() override;

    int step() const { return step_; }

    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct StepWidgets; // the labels and fields of the four steps, and the step buttons
    void setStep(int step);
    bool saveKeys();
    void retranslate();
    void refresh();

    AppModel& model_;
    int step_ = 0;
    std::unique_ptr<StepWidgets> widgets_;
};
