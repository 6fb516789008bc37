#pragma once
// The notice the recording sheet and the interview view show when the
// microphone cannot be used, in the app language. GUI thread.

#include <QString>

QString microphoneNotice();
