// The texts of the AI errors: the fixed cases follow the app language, the
// cases that carry a value are built in German in every language.

#include "smoothingerror.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

TEST(SmoothingError, FixedTextsFollowTheAppLanguageAndValueTextsStayGerman)
{
    struct Case {
        SmoothingError error;
        QString german;
        QString english;
    };
    const Case cases[] = {
        {SmoothingError::noKey(),
         QStringLiteral("Kein API-Key für den gewählten Anbieter hinterlegt. Bitte in den Einstellungen eintragen."),
         QStringLiteral("No API key stored for the selected provider. Please enter one in the settings.")},
        {SmoothingError::refusal(), QStringLiteral("Die Anfrage wurde vom Modell abgelehnt."),
         QStringLiteral("The request was refused by the model.")},
        {SmoothingError::badResponse(), QStringLiteral("Unerwartete Antwort der API."),
         QStringLiteral("Unexpected response from the API.")},
        {SmoothingError::truncated(), QStringLiteral("Die Antwort der KI wurde abgeschnitten (Längengrenze erreicht)."),
         QStringLiteral("The AI’s answer was cut off (length limit reached).")},
        {SmoothingError::http(401, QStringLiteral("invalid key")),
         QStringLiteral("API-Key ungültig (401). Bitte in den Einstellungen prüfen."),
         QStringLiteral("API-Key ungültig (401). Bitte in den Einstellungen prüfen.")},
        {SmoothingError::http(429, QStringLiteral("slow down")),
         QStringLiteral("Zu viele Anfragen (429). Bitte kurz warten und erneut versuchen."),
         QStringLiteral("Zu viele Anfragen (429). Bitte kurz warten und erneut versuchen.")},
        {SmoothingError::http(503, QStringLiteral("overloaded")), QStringLiteral("API-Fehler (503): overloaded"),
         QStringLiteral("API-Fehler (503): overloaded")},
        {SmoothingError::network(QStringLiteral("Connection refused")),
         QStringLiteral("Netzwerkfehler: Connection refused"), QStringLiteral("Netzwerkfehler: Connection refused")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error.description(), c.german);

    QTranslator english;
    ASSERT_TRUE(english.load(TestPaths::binaryDir() + QStringLiteral("/share/parlenta/translations/parlenta_en.qm")))
        << "the translations are not built";
    QCoreApplication::installTranslator(&english);
    for (const Case& c : cases)
        EXPECT_EQ(c.error.description(), c.english);
    QCoreApplication::removeTranslator(&english);
}
