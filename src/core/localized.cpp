#include "localized.h"

#include <QCoreApplication>

namespace loc {

QString tr(const char* germanKey)
{
    return QCoreApplication::translate("Parlenta", germanKey);
}

QString format(const char* germanKey, const QVariantList& values)
{
    return fill(tr(germanKey), values);
}

static QString valueText(const QVariantList& values, qsizetype index)
{
    if (index < 0 || index >= values.size())
        return {};
    return values.at(index).toString();
}

QString fill(const QString& format, const QVariantList& values)
{
    QString out;
    out.reserve(format.size() + 16);
    qsizetype next = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        if (c != u'%' || i + 1 >= n) {
            out.append(c);
            continue;
        }
        qsizetype j = i + 1;
        if (format.at(j) == u'%') {
            out.append(u'%');
            i = j;
            continue;
        }
        // Optional position: digits followed by '$'.
        qsizetype position = -1;
        qsizetype k = j;
        while (k < n && format.at(k).isDigit())
            ++k;
        if (k > j && k < n && format.at(k) == u'$') {
            position = format.mid(j, k - j).toLongLong() - 1;
            j = k + 1;
        }
        // Length modifiers.
        while (j < n && format.at(j) == u'l')
            ++j;
        if (j < n
            && (format.at(j) == u'd' || format.at(j) == u's' || format.at(j) == u'@' || format.at(j) == u'i'
                || format.at(j) == u'u')) {
            out.append(valueText(values, position >= 0 ? position : next++));
            i = j;
            continue;
        }
        // Not a placeholder we know: keep the text as written.
        out.append(c);
    }
    return out;
}

} // namespace loc
