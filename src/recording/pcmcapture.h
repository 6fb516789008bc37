#pragma once
// The microphone recording as 16 kHz mono signed 16-bit PCM into a WAV file
// that grows while it records. The 44-byte header comes first, every buffer
// from the source is appended with a checked, unbuffered write as it arrives
// (the interview reads the growing file), and the end of the recording
// patches the sizes with a checked write at the start of the file: they
// always describe the samples that reached the file, also when the disk
// filled up. The file is held (an exclusive flock on its descriptor) from its
// creation until the last holder of hold() lets go, so that the clean-up at
// start never takes a recording another running copy still works on.
//
// The capture watches its source: a device that goes, a source error or a
// failed write ends the recording at once, and the interrupted handler gets
// the reason (shown to the user) on a later turn of the event loop.
// GUI thread.

#include "fileops.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// The sound under a capture: 16 kHz mono signed 16-bit little-endian bytes.
class PcmSource {
public:
    using Deliver = std::function<void(const QByteArray& pcm)>;
    using Fail = std::function<void(const QString& reason)>;

    virtual ~PcmSource() = default;
    // Begins delivering; false when the device refuses to begin. deliver gets
    // the bytes as they come; failed runs once when the device goes or reports
    // an error (nothing is delivered after it). Both on the GUI thread, never
    // from inside start().
    virtual bool start(Deliver deliver, Fail failed) = 0;
    // Delivers what the device still holds and stops. Nothing is delivered
    // after it returns. A second call does nothing.
    virtual void stop() = 0;
};

class PcmCapture {
public:
    virtual ~PcmCapture() = default;
    // Begins recording; false when the device refuses to begin.
    virtual bool record() = 0;
    // Ends the recording with every delivered buffer written and the sizes
    // patched. A second call, or one after an interruption, does nothing.
    virtual void stop() = 0;
    // Runs once, on the GUI thread and never from inside a call of the
    // capture, when the recording ended by itself (already stopped and
    // patched): the reason as shown to the user.
    virtual void setInterruptedHandler(std::function<void(const QString& reason)> handler) = 0;
    // Gets every buffer as it is written (for a level meter).
    virtual void setListener(std::function<void(const QByteArray& pcm)> listener) = 0;
    // The descriptor that holds the file; the file stays held while anyone
    // keeps it. None when the capture holds nothing.
    virtual std::shared_ptr<FileOps::UniqueFd> hold() const = 0;
    // How patching the sizes at the end went: success while recording and
    // after a patch that held; else its failure (the header then stays as
    // last written).
    virtual FileOps::Result ended() const = 0;
};

// Makes the capture for wavPath (the file is created), or none with the
// reason in error: no input device, the file cannot be created.
using PcmCaptureFactory = std::function<std::unique_ptr<PcmCapture>(const QString& wavPath, QString& error)>;

// The default input device through QAudioSource.
std::unique_ptr<PcmCapture> createSystemPcmCapture(const QString& wavPath, QString& error);
// The default input device as a source; none with the reason in error.
std::unique_ptr<PcmSource> createSystemPcmSource(QString& error);
// A capture from source into the new file wavPath, or none with the reason.
std::unique_ptr<PcmCapture> createPcmCapture(const QString& wavPath, std::unique_ptr<PcmSource> source,
                                             QString& error);

// The capture's file with its sizes right: success when its end patched
// them, else the patch once more on the held descriptor, for the samples the
// file holds; the failure when that does not hold either.
FileOps::Result endCapturedFile(const PcmCapture& capture);

namespace PcmReasons {
// "Mikrofon getrennt".
QString deviceGone();
// "Kein freier Speicherplatz" for a full disk or quota, else the system's text.
QString writeFailed(int errorNumber);
} // namespace PcmReasons
