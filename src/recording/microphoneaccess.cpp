#include "microphoneaccess.h"

#include <QTimer>

MicrophoneAccess::Status SystemMicrophoneAccess::status() const
{
    return Status::Authorized;
}

void SystemMicrophoneAccess::request(std::function<void(bool granted)> answer)
{
    QTimer::singleShot(0, [answer = std::move(answer)] { answer(true); });
}
