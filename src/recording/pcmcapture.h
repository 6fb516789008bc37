#pragma once
// The interview's microphone recording: 16 kHz mono signed 16-bit PCM into a
// WAV file that grows while it records. The 44-byte header comes first, every
// buffer from the device is appended and flushed as it arrives (the interview
// reads the growing file), and stop() patches the sizes. GUI thread.

#include <QString>

#include <functional>
#include <memory>

class PcmCapture {
public:
    virtual ~PcmCapture() = default;
    // Begins recording; false when the device refuses to begin.
    virtual bool record() = 0;
    // Ends the recording and closes the file with its sizes patched. A second
    // call does nothing.
    virtual void stop() = 0;
};

// Makes the capture for wavPath (the file is created), or none with the
// reason in error: no input device, the file cannot be created.
using PcmCaptureFactory = std::function<std::unique_ptr<PcmCapture>(const QString& wavPath, QString& error)>;

// The default input device through QAudioSource.
std::unique_ptr<PcmCapture> createSystemPcmCapture(const QString& wavPath, QString& error);
