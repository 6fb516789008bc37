#pragma once
// Stand-ins for the views of the recording subsystem until it arrives: the
// recording sheet and the live interview view. GUI thread.

#include <QDialog>
#include <QWidget>

class AppModel;
class QDialogButtonBox;
class QLabel;
class QPushButton;

// Stands in for the recording sheet until the recorder arrives: its own size,
// and a button that closes it.
class RecorderPlaceholder : public QDialog {
    Q_OBJECT
public:
    explicit RecorderPlaceholder(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QDialogButtonBox* buttons_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Stands in for the live interview view: a title and a button that ends it.
class InterviewPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit InterviewPlaceholder(AppModel& model, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QLabel* title_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
