#pragma once
// The platform's media back end (on Linux Qt's GStreamer integration with its
// plugin registry), loaded once per process on a worker thread. Loading it
// takes a third of a second and more on a first start (the registry is
// built) and tens of milliseconds on later ones; done by the first media
// player on the GUI thread it would hold the window that long. Players are
// made once it is loaded. GUI thread.

#include <QObject>

#include <functional>

namespace MediaBackend {

// Starts loading the back end; nothing when it is loading or loaded. Needs
// the application object; the loading is waited for when that goes.
void prepare();
// Whether the back end is loaded.
bool isReady();
// Runs then on the GUI thread once the back end is loaded: at once when it
// is, else later (prepare() is called), and never after context is gone.
void whenReady(QObject* context, std::function<void()> then);

} // namespace MediaBackend
