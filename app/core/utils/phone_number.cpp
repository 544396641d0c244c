/*
 * Brings phone numbers to the local form, tests them against a mobile pattern and recognises the
 * demo number. The pattern test takes its input as given, without normalising it first.
 */
#include "app/core/utils/phone_number.h"

#include "app/core/config/app_settings.h"
#include "platform/dotenv.h"

#include <QRegularExpression>

QString normalizePhoneNumber(const QString &phone)
{
    const QString text = phone.trimmed();
    if (text.startsWith(QLatin1String("+98")))
        return QLatin1Char('0') + text.mid(3);
    // The length test protects local numbers that merely begin with 98: "9812345678" falls through
    // to the next rule and becomes "09812345678".
    if (text.startsWith(QLatin1String("98")) && text.size() == 12)
        return QLatin1Char('0') + text.mid(2);
    if (text.startsWith(QLatin1Char('9')) && text.size() == 10)
        return QLatin1Char('0') + text;
    return text;
}

bool isValidPhoneNumber(const QString &phone)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(((98)|(\\+98)|(0098)|0)(9){1}((0)|(1)|(3)|(9)|(2)){1}[0-9]{8})+$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(phone).hasMatch();
}

QString demoPhoneNumber()
{
    const QString configured = DotEnv::instance().value(AppSettings::demoPhoneNumberKey).trimmed();
    // A configured number is only trimmed, so isDemoPhoneNumber matches it only when it is written
    // in normalised form.
    return configured.isEmpty() ? AppSettings::demoPhoneNumber : configured;
}

bool isDemoPhoneNumber(const QString &phone) { return normalizePhoneNumber(phone) == demoPhoneNumber(); }
