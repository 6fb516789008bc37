#include "settingsreader.h"

#include <QMetaType>
#include <QSettings>
#include <QVariant>

bool SettingsReader::contains(QAnyStringView key) const
{
    return settings_.contains(key);
}

QString SettingsReader::text(QAnyStringView key, const QString& fallback) const
{
    const QVariant value = settings_.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

QString SettingsReader::anyText(QAnyStringView key, const QString& fallback) const
{
    const QVariant value = settings_.value(key);
    return value.isValid() ? value.toString() : fallback;
}

bool SettingsReader::boolean(QAnyStringView key, bool fallback) const
{
    const QVariant value = settings_.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString word = value.toString();
        if (word == u"true")
            return true;
        if (word == u"false")
            return false;
    }
    return fallback;
}

std::optional<qint64> SettingsReader::number(QAnyStringView key) const
{
    const QVariant value = settings_.value(key);
    bool ok = false;
    qint64 number = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        number = value.toLongLong(&ok);
        break;
    case QMetaType::QString:
        number = value.toString().toLongLong(&ok);
        break;
    default:
        break;
    }
    return ok ? std::optional(number) : std::nullopt;
}

qint64 SettingsReader::wholeNumber(QAnyStringView key, qint64 fallback, qint64 minimum, qint64 maximum) const
{
    const std::optional<qint64> value = number(key);
    return value && *value >= minimum && *value <= maximum ? *value : fallback;
}

int SettingsReader::integer(QAnyStringView key, int fallback, int minimum, int maximum) const
{
    return int(wholeNumber(key, fallback, minimum, maximum));
}
