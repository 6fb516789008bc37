#pragma once
// The open panel, behind an interface so that tests can put a fake in its
// place. The real one (a QFileDialog) lives with the views. GUI thread.

#include <QString>
#include <QStringList>

#include <optional>

class OpenFileChooser {
public:
    virtual ~OpenFileChooser() = default;
    // Lets the user pick one media file; none when cancelled.
    virtual std::optional<QString> chooseMediaFile(const QStringList& extensions) = 0;
};
