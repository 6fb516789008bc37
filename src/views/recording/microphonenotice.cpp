#include "microphonenotice.h"

#include "localized.h"

QString microphoneNotice()
{
#ifdef Q_OS_MACOS
    return loc::tr("Kein Mikrofon-Zugriff. Bitte in Systemeinstellungen → Datenschutz → Mikrofon erlauben.");
#else
    return loc::tr(
        "Kein Mikrofon-Zugriff. Bitte prüfen, ob ein Mikrofon angeschlossen und in den Audio-Einstellungen des Systems freigegeben ist.");
#endif
}
