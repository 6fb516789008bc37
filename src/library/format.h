#pragma once
// The one display form of a date across the user interface. Pure; any thread.

#include <QDateTime>
#include <QString>

namespace Format {

// "dd.MM.yyyy HH:mm" in the German locale and local time; the seconds are
// dropped, never rounded ("05.01.2026 09:26").
QString date(const QDateTime& date);

} // namespace Format
