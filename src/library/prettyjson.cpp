#include "prettyjson.h"

#include <QLocale>

#include <cmath>

PrettyJson PrettyJson::boolean(bool value)
{
    PrettyJson json;
    json.kind_ = Kind::Bool;
    json.bool_ = value;
    return json;
}

PrettyJson PrettyJson::integer(qint64 value)
{
    PrettyJson json;
    json.kind_ = Kind::Integer;
    json.integer_ = value;
    return json;
}

PrettyJson PrettyJson::number(double value)
{
    PrettyJson json;
    json.kind_ = Kind::Number;
    json.number_ = value;
    return json;
}

PrettyJson PrettyJson::string(const QString& value)
{
    PrettyJson json;
    json.kind_ = Kind::String;
    json.string_ = value;
    return json;
}

PrettyJson PrettyJson::array()
{
    PrettyJson json;
    json.kind_ = Kind::Array;
    return json;
}

PrettyJson PrettyJson::object()
{
    PrettyJson json;
    json.kind_ = Kind::Object;
    return json;
}

void PrettyJson::append(PrettyJson element)
{
    if (kind_ == Kind::Array)
        values_.push_back(std::move(element));
}

void PrettyJson::insert(const QString& key, PrettyJson value)
{
    if (kind_ != Kind::Object)
        return;
    keys_.push_back(key);
    values_.push_back(std::move(value));
}

bool PrettyJson::encode(QByteArray& out) const
{
    return encodeAt(out, 0);
}

void PrettyJson::appendString(QByteArray& out, const QString& text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '/':
            out.append("\\/");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (byte < 0x20) {
                out.append("\\u00");
                out.append(hex[byte >> 4]);
                out.append(hex[byte & 0xf]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

bool PrettyJson::encodeAt(QByteArray& out, int depth) const
{
    const auto indent = [&out](int level) { out.append(QByteArray(2 * level, ' ')); };
    switch (kind_) {
    case Kind::Null:
        out.append("null");
        return true;
    case Kind::Bool:
        out.append(bool_ ? "true" : "false");
        return true;
    case Kind::Integer:
        out.append(QByteArray::number(integer_));
        return true;
    case Kind::Number:
        if (!std::isfinite(number_))
            return false;
        // The shortest text that reads back as the same double.
        out.append(QByteArray::number(number_, 'g', QLocale::FloatingPointShortest));
        return true;
    case Kind::String:
        appendString(out, string_);
        return true;
    case Kind::Array:
    case Kind::Object: {
        const bool isObject = kind_ == Kind::Object;
        out.append(isObject ? '{' : '[');
        if (values_.empty()) {
            out.append(isObject ? '}' : ']');
            return true;
        }
        out.append('\n');
        for (size_t index = 0; index < values_.size(); ++index) {
            indent(depth + 1);
            if (isObject) {
                appendString(out, keys_[index]);
                out.append(" : ");
            }
            if (!values_[index].encodeAt(out, depth + 1))
                return false;
            out.append(index + 1 < values_.size() ? ",\n" : "\n");
        }
        indent(depth);
        out.append(isObject ? '}' : ']');
        return true;
    }
    }
    return false;
}
