#pragma once
// The screen shown while a transcription runs: the processing picture fed by
// the run's progress and by a load monitor of its own, the status line with
// progress and elapsed time, and the cancel button. The monitor samples while
// the screen is visible and stops when it is hidden or destroyed; a new
// screen gets a new monitor. Assistive technology reads the picture as a
// progress bar valued in whole percent. Lives on the GUI thread.

#include <QString>
#include <QWidget>
#include <memory>

class AppModel;
class SystemMonitor;

class BusyView : public QWidget {
    Q_OBJECT
public:
    explicit BusyView(AppModel& model, QWidget* parent = nullptr);
    ~BusyView() override;

    // "Transkribiere… <percent> %  ·  <seconds> s" in the app language: the
    // progress 0..1 as a whole percent (halves away from zero), the seconds
    // with one decimal and a point.
    static QString statusText(double progress, double elapsedSeconds);

    SystemMonitor& monitor() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct ScreenWidgets; // the load monitor, the picture, the status line and the cancel button
    void retranslate();
    void refreshStatus();
    void refreshEngines();

    AppModel& model_;
    std::unique_ptr<ScreenWidgets> widgets_;
};
