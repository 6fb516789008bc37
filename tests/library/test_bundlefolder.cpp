// The names of bundle folders: made from the creation time and the display
// name, cleaned of what a file name cannot or should not hold.
#include "bundlefolder.h"
#include "librarytestsupport.h"

namespace {

QDateTime localTime(int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 1, 5), QTime(hour, minute, second), Qt::LocalTime);
}

} // namespace

TEST(BundleFolderName, CleansTheDisplayName)
{
    const QDateTime time = localTime(9, 26, 53);
    const QString seventy(70, u'x');
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    const struct {
        QString displayName;
        QString name;
    } cases[] = {
        {QStringLiteral("Gespräch: Teil 1/2.m4a"), QStringLiteral("Gespräch- Teil 1-2")},
        {QStringLiteral("a?b*c.wav"), QStringLiteral("a-b-c")},
        {QStringLiteral("???.mp3"), QStringLiteral("---")},
        {QString(), QStringLiteral("Parlenta")},
        {QStringLiteral(".wav"), QStringLiteral(".wav")}, // a leading period opens a name, not an extension
        {QStringLiteral(" \u00A0.wav"), QStringLiteral("Parlenta")},
        {QStringLiteral(" \t\u00A0.wav"), QStringLiteral("-")}, // a tab is a control character
        {QStringLiteral("   "), QStringLiteral("Parlenta")},
        {QStringLiteral("a/b\\c:d?e%f*g|h\"i<j>k"), QStringLiteral("a-b-c-d-e-f-g-h-i-j-k")},
        {QStringLiteral("x.tar.gz"), QStringLiteral("x.tar")},
        {QStringLiteral("ordner.v2/datei"),
         QStringLiteral("ordner.v2-datei")}, // the period is not in the last component
        // Control and format characters and line and paragraph separators
        // are replaced: none reaches a folder name to break a line, hide
        // itself or turn the name around.
        {QStringLiteral("\nZeile\r\n.wav"), QStringLiteral("-Zeile--")},
        {QStringLiteral("Teil\t1\u2028Anfang\u2029.mp3"), QStringLiteral("Teil-1-Anfang-")},
        {QStringLiteral("evil\u202Evaw.exe"), QStringLiteral("evil-vaw")},
        {QStringLiteral("a\u200Bb\uFEFFc\u00ADd\u2066e\u0085f\u007Fg"), QStringLiteral("a-b-c-d-e-f-g")},
        {QStringLiteral("tag\U000E0041.wav"), QStringLiteral("tag-")}, // one character beyond the BMP, one "-"
        // The joiners stay: they shape words and join emoji.
        {QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"),
         QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645")},
        {QStringLiteral("\U0001F469\u200D\U0001F4BB"), QStringLiteral("\U0001F469\u200D\U0001F4BB")},
        {QStringLiteral("\u2003Name\u00A0.wav"), QStringLiteral("Name")}, // Unicode blanks are
        {QStringLiteral("nul\u0000byte"), QStringLiteral("nul-byte")},
        {seventy + QStringLiteral(".wav"), QString(60, u'x')},
        {QStringLiteral("   ") + seventy, QString(57, u'x')}, // cut before trimming
        {QString(59, u'a') + QStringLiteral("e\u0301zz"), QString(59, u'a') + QStringLiteral("e\u0301")},
        {flag.repeated(61), flag.repeated(60)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BundleFolder::folderName(c.displayName, time), QStringLiteral("2026-01-05_09-26-53_") + c.name)
            << c.displayName.toStdString();
    }
    // The time is the local time, whatever zone the date was given in.
    EXPECT_EQ(BundleFolder::folderName(QStringLiteral("a"), time.toUTC()), QStringLiteral("2026-01-05_09-26-53_a"));
}
