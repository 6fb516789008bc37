#pragma once
// A small JSON value that keeps its object members in the order they were
// added, and its pretty-printed encoding: two-space indentation, one member
// per line, "key" : value, the forward slash escaped as "\/". Used for the
// bundle document, whose writer fixes both the member order and the escaping
// (QJsonDocument sorts keys and never escapes "/"). Plain value; any thread.

#include <QByteArray>
#include <QString>

#include <vector>

class PrettyJson {
public:
    PrettyJson() = default; // null
    static PrettyJson boolean(bool value);
    static PrettyJson integer(qint64 value);
    static PrettyJson number(double value); // a non-finite value fails to encode
    static PrettyJson string(const QString& value);
    static PrettyJson array();
    static PrettyJson object();

    // Appends an element to an array or a member to an object; ignored on
    // other kinds. Keys are written in the order they were inserted.
    void append(PrettyJson element);
    void insert(const QString& key, PrettyJson value);

    // Appends the UTF-8 text, without a trailing line feed, to out. False when
    // a number is NaN or infinite (JSON has no form for them).
    bool encode(QByteArray& out) const;

    // Appends a JSON string literal, quotes included.
    static void appendString(QByteArray& out, const QString& text);

private:
    enum class Kind { Null, Bool, Integer, Number, String, Array, Object };
    bool encodeAt(QByteArray& out, int depth) const;

    Kind kind_ = Kind::Null;
    bool bool_ = false;
    qint64 integer_ = 0;
    double number_ = 0.0;
    QString string_;
    std::vector<QString> keys_; // objects
    std::vector<PrettyJson> values_; // array elements, or object values beside keys_
};
