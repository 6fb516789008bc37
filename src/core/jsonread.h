#pragma once
// Typed reading of JSON that comes from outside (a document on disk, the
// library index, a server's reply): a value or an object's member read as the
// type the reader expects. Plain functions and values; any thread.
//
// One rule for every reader:
// - A value of another type is wrong; a string is never read as a number, nor
//   a number as a string.
// - A number becomes an integer only when it is whole and in the integer's
//   range (never rounded, never through a double, so every digit of a qint64
//   stays); a number read as a double is finite.
// - A required member is wrong when it is missing or null; an optional one
//   that is missing or null gives none, and of another type it is as wrong as
//   a required one.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace JsonRead {

// The object the bytes hold; none when they are no JSON or no object.
std::optional<QJsonObject> parseObject(const QByteArray& bytes);

// The value as the type; none when it is of another type (or no whole number
// in range, or an array with an element that is no string).
std::optional<QString> string(const QJsonValue& value);
std::optional<bool> boolean(const QJsonValue& value);
std::optional<int> integer(const QJsonValue& value);
std::optional<qint64> int64(const QJsonValue& value);
std::optional<double> number(const QJsonValue& value);
std::optional<QJsonArray> array(const QJsonValue& value);
std::optional<QJsonObject> object(const QJsonValue& value);
std::optional<QStringList> strings(const QJsonValue& value);

// The members of one object, read by key. The first wrong member fails the
// reader: ok() is false from then on, and every read gives its type's empty
// value, so that a caller reads all the members it needs and checks once.
//
//     JsonRead::Members read(value);
//     segment.startMs = read.integer(u"startMs");
//     segment.text = read.string(u"text");
//     if (!read.ok())
//         return std::nullopt;
class Members {
public:
    explicit Members(const QJsonObject& object);
    explicit Members(const QJsonValue& value); // one that is no object fails the reader at once

    bool ok() const { return ok_; }

    // Required members.
    QString string(QStringView key);
    bool boolean(QStringView key);
    int integer(QStringView key);
    qint64 int64(QStringView key);
    double number(QStringView key);
    QJsonArray array(QStringView key);
    QJsonObject object(QStringView key);
    QStringList strings(QStringView key);

    // Optional members.
    std::optional<QString> optionalString(QStringView key);
    std::optional<qint64> optionalInt64(QStringView key);
    std::optional<QJsonArray> optionalArray(QStringView key);

private:
    template <typename T> T required(QStringView key, std::optional<T> (*read)(const QJsonValue&));
    template <typename T> std::optional<T> optional(QStringView key, std::optional<T> (*read)(const QJsonValue&));

    QJsonObject object_;
    bool ok_ = true;
};

} // namespace JsonRead
