#include "jsonread.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace {

bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

namespace JsonRead {

std::optional<QJsonObject> parseObject(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> string(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> boolean(const QJsonValue& value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<qint64> int64(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // An integer member is read as one; a double only when it is whole and in
    // range, so that a number that is no whole qint64 (1.5, 1e300) gives each
    // default back.
    const qint64 whole = value.toInteger(0);
    if (whole != value.toInteger(1))
        return std::nullopt;
    return whole;
}

std::optional<int> integer(const QJsonValue& value)
{
    const std::optional<qint64> whole = int64(value);
    if (!whole || *whole < std::numeric_limits<int>::min() || *whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*whole);
}

std::optional<double> number(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<QJsonArray> array(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    return value.toArray();
}

std::optional<QJsonObject> object(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

std::optional<QStringList> strings(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

Members::Members(const QJsonObject& object)
    : object_(object)
{
}

Members::Members(const QJsonValue& value)
    : object_(value.toObject())
    , ok_(value.isObject())
{
}

template <typename T> T Members::required(QStringView key, std::optional<T> (*read)(const QJsonValue&))
{
    std::optional<T> value = ok_ ? read(object_.value(key)) : std::nullopt;
    if (!value) {
        ok_ = false;
        return T();
    }
    return std::move(*value);
}

template <typename T> std::optional<T> Members::optional(QStringView key, std::optional<T> (*read)(const QJsonValue&))
{
    if (!ok_)
        return std::nullopt;
    const QJsonValue value = object_.value(key);
    if (isAbsent(value))
        return std::nullopt;
    std::optional<T> converted = read(value);
    if (!converted)
        ok_ = false;
    return converted;
}

QString Members::string(QStringView key)
{
    return required(key, &JsonRead::string);
}

bool Members::boolean(QStringView key)
{
    return required(key, &JsonRead::boolean);
}

int Members::integer(QStringView key)
{
    return required(key, &JsonRead::integer);
}

qint64 Members::int64(QStringView key)
{
    return required(key, &JsonRead::int64);
}

double Members::number(QStringView key)
{
    return required(key, &JsonRead::number);
}

QJsonArray Members::array(QStringView key)
{
    return required(key, &JsonRead::array);
}

QJsonObject Members::object(QStringView key)
{
    return required(key, &JsonRead::object);
}

QStringList Members::strings(QStringView key)
{
    return required(key, &JsonRead::strings);
}

std::optional<QString> Members::optionalString(QStringView key)
{
    return optional(key, &JsonRead::string);
}

std::optional<qint64> Members::optionalInt64(QStringView key)
{
    return optional(key, &JsonRead::int64);
}

std::optional<QJsonArray> Members::optionalArray(QStringView key)
{
    return optional(key, &JsonRead::array);
}

} // namespace JsonRead
