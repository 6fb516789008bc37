// The crash test's child: stores bundles one after another until it is
// killed, and reports each one on standard output once create() returned.
// Usage: parlenta-test-store-loop <library root> <audio file>
#include "bundlestore.h"

#include <QDateTime>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <library root> <audio file>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString audio = QString::fromLocal8Bit(argv[2]);
    TranscriptionResult result;
    for (int index = 0; index < 200; ++index) {
        const QString text = QStringLiteral("Satz %1 mit ein paar Wörtern.").arg(index);
        result.segments.append(TranscriptSegment{
            QUuid::createUuid(), index * 1000, index * 1000 + 900, text, {{text, index * 1000, index * 1000 + 900}}});
        result.fullText += text + u' ';
    }
    result.language = QStringLiteral("de");
    const QDateTime start = QDateTime::currentDateTime();
    for (int index = 0;; ++index) {
        BundleStore::create(root, QStringLiteral("Aufnahme %1.wav").arg(index), start.addSecs(index), audio, result);
        std::printf("stored %d\n", index);
        std::fflush(stdout);
    }
}
