#pragma once
// Whether Parlenta may use the microphone. One small interface so that tests
// can script a refusal or a pending question. GUI thread.

#include <functional>

class QObject;

class MicrophoneAccess {
public:
    enum class Status { NotDetermined, Restricted, Denied, Authorized };

    virtual ~MicrophoneAccess() = default;
    virtual Status status() const = 0;
    // Asks the user. answer runs later on the GUI thread, never from inside
    // request().
    virtual void request(std::function<void(bool granted)> answer) = 0;
};

// The desktop's answer. Linux has no microphone permission: always
// Authorized (a missing input device shows when the recording is created).
class SystemMicrophoneAccess final : public MicrophoneAccess {
public:
    Status status() const override;
    void request(std::function<void(bool granted)> answer) override;
};

// Runs answer(true) at once when access is authorised and answer(false) at
// once when it is denied or restricted; otherwise asks the user and runs
// answer with the reply later, unless context is gone by then.
void askMicrophone(MicrophoneAccess& access, QObject* context, std::function<void(bool granted)> answer);
