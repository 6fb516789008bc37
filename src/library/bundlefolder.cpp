#include "bundlefolder.h"

#include "graphemes.h"
#include "text.h"

#include <QFile>
#include <QList>
#include <QStringView>

#include <unicode/uchar.h>

#include <string>

namespace {

// The start of the extension in the last path component: its last period,
// unless that period opens the component (".wav" is a name, not an extension).
qsizetype extensionDot(const QString& path)
{
    const qsizetype componentStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot <= componentStart)
        return -1;
    return dot;
}

QString deletingPathExtension(const QString& path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? path : path.left(dot);
}

QString pathExtension(const QString& path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString folderTime(const QDateTime& createdAt)
{
    return createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

// Whether a character is kept out of folder names: the ten that are not
// allowed or not wise in a file name, and every control and format character
// and line or paragraph separator (a line feed, a tab, a right-to-left
// override that would show the name reversed, U+0000, which no path can
// hold). The zero-width joiner and non-joiner stay: they shape words of
// Persian and Indic scripts and join emoji, and neither move nor hide text.
bool isRefusedInFolderName(char32_t codePoint)
{
    static constexpr char16_t refused[] = u"/\\:?%*|\"<>";
    if (codePoint < 0x80 && std::char_traits<char16_t>::find(refused, 10, char16_t(codePoint)))
        return true;
    if (codePoint == 0x200C || codePoint == 0x200D)
        return false;
    switch (u_charType(static_cast<UChar32>(codePoint))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        return false;
    }
}

// The display name without its extension, each refused character replaced
// by "-", cut to 60 characters and trimmed of blanks.
QString cleanedName(const QString& displayName)
{
    const QString withoutExtension = deletingPathExtension(displayName);
    QString name;
    name.reserve(withoutExtension.size());
    for (qsizetype index = 0; index < withoutExtension.size();) {
        const QChar unit = withoutExtension.at(index);
        const bool pair = unit.isHighSurrogate() && index + 1 < withoutExtension.size()
            && withoutExtension.at(index + 1).isLowSurrogate();
        const qsizetype width = pair ? 2 : 1;
        const char32_t codePoint = pair ? QChar::surrogateToUcs4(unit, withoutExtension.at(index + 1)) : unit.unicode();
        if (isRefusedInFolderName(codePoint))
            name.append(u'-');
        else
            name.append(QStringView(withoutExtension).mid(index, width));
        index += width;
    }
    name = Text::trimBlanks(Graphemes::left(name, 60));
    if (name.isEmpty())
        name = QStringLiteral("Parlenta");
    return name;
}

// A file name holds at most 255 bytes (NAME_MAX on Linux and macOS). In a
// script of several bytes per character 60 characters can pass that, and the
// folder could not be made at all; such a name is cut further, at a character
// boundary, to at most `bytes` bytes.
QString nameWithin(const QString& name, qsizetype bytes)
{
    if (QFile::encodeName(name).size() <= bytes)
        return name;
    const QList<qsizetype> ends = Graphemes::boundaries(name);
    qsizetype count = ends.size() - 1;
    while (count > 0 && QFile::encodeName(name.left(ends.at(count))).size() > bytes)
        --count;
    const QString cut = Text::trimBlanks(name.left(ends.at(count)));
    return cut.isEmpty() ? QStringLiteral("Parlenta") : cut;
}

// The bytes of a bundle folder's name; room is left for the "-N" of a taken name.
constexpr qsizetype kMaxFolderNameBytes = 255 - 11;

} // namespace

namespace BundleFolder {

QString folderName(const QString& displayName, const QDateTime& createdAt)
{
    return folderTime(createdAt) + u'_' + cleanedName(displayName);
}

QString fittingName(const QString& displayName, const QDateTime& createdAt)
{
    const QString time = folderTime(createdAt);
    return time + u'_' + nameWithin(cleanedName(displayName), kMaxFolderNameBytes - QFile::encodeName(time).size() - 1);
}

QString numberedName(const QString& name, int number)
{
    return number == 1 ? name : name + u'-' + QString::number(number);
}

QString audioFileName(const QString& source)
{
    const QString extension = pathExtension(source);
    return QStringLiteral("audio.") + (extension.isEmpty() ? QStringLiteral("m4a") : extension);
}

} // namespace BundleFolder
