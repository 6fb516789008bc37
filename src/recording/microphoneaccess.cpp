/*
 * Reports microphone access as granted without a prompt, and reduces the four access states to one
 * yes-or-no callback.
 */
#include "microphoneaccess.h"

#include <QPointer>
#include <QTimer>

MicrophoneAccess::Status SystemMicrophoneAccess::status() const
{
    return Status::Authorized;
}

void SystemMicrophoneAccess::request(std::function<void(bool granted)> answer)
{
    // Zero delay still waits for the event loop, so the caller's current step finishes first.
    QTimer::singleShot(0, [answer = std::move(answer)] { answer(true); });
}

void askMicrophone(MicrophoneAccess& access, QObject* context, std::function<void(bool granted)> answer)
{
    switch (access.status()) {
    case MicrophoneAccess::Status::Authorized:
        answer(true);
        return;
    case MicrophoneAccess::Status::Denied:
    case MicrophoneAccess::Status::Restricted:
        answer(false);
        return;
    case MicrophoneAccess::Status::NotDetermined:
        // A null context also drops the reply here, while the immediate branches above never look
        // at context.
        access.request([guard = QPointer<QObject>(context), answer = std::move(answer)](bool granted) {
            if (guard)
                answer(granted);
        });
        return;
    }
}
