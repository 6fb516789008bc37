#pragma once
// The one reader of the program's settings: typed reads of one QSettings, each
// with the value to use where a key is not set or holds nothing usable, so an
// absent or mistyped value never reaches a field. An INI file (the settings'
// format on Linux, and the tests' own settings files) keeps every value as
// text, so each read takes a value of its type and the text of one alike.
//
// The settings object is made once by the program and handed to the services
// that read it; a reader is a short-lived view of it. Reads only; on the
// thread that uses the settings object (the GUI thread in the program).

#include <QAnyStringView>
#include <QString>

#include <limits>
#include <optional>

class QSettings;

class SettingsReader {
public:
    explicit SettingsReader(const QSettings& settings)
        : settings_(settings)
    {
    }

    // Whether the key holds a value at all.
    bool contains(QAnyStringView key) const;

    // A text value; the fallback where the key is not set or holds something
    // else than text (a number, a list).
    QString text(QAnyStringView key, const QString& fallback) const;
    // The value whatever it holds, in its text form (a number as its digits, a
    // list of one item as that item, anything else as empty); the fallback only
    // where the key is not set. For addresses that a later check refuses when
    // they are unusable, so a mistyped one is refused rather than replaced.
    QString anyText(QAnyStringView key, const QString& fallback) const;
    // A boolean, or the word "true" or "false"; the fallback otherwise.
    bool boolean(QAnyStringView key, bool fallback) const;
    // A whole number from minimum to maximum, as an integer or as its text
    // (surrounding blanks allowed); the fallback for anything else: not set,
    // out of range, a fraction, a boolean, other text.
    qint64 wholeNumber(QAnyStringView key, qint64 fallback, qint64 minimum = std::numeric_limits<qint64>::min(),
                       qint64 maximum = std::numeric_limits<qint64>::max()) const;
    // The same within the range of int.
    int integer(QAnyStringView key, int fallback, int minimum = std::numeric_limits<int>::min(),
                int maximum = std::numeric_limits<int>::max()) const;

private:
    std::optional<qint64> number(QAnyStringView key) const;

    const QSettings& settings_;
};
