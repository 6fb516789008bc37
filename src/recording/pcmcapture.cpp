#include "pcmcapture.h"

std::unique_ptr<PcmCapture> createSystemPcmCapture(const QString& wavPath, QString& error)
{
    Q_UNUSED(wavPath);
    error = QStringLiteral("not available yet");
    return {};
}
