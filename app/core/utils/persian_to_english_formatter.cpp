/*
 * Rewrites Persian and Arabic-Indic digits as ASCII and drops everything else for digit fields.
 * Both filters convert before testing for 0-9, so digits typed in either script survive.
 */
#include "app/core/utils/persian_to_english_formatter.h"

#include <QVariantMap>

QString PersianToEnglishFormatter::toEnglishDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
    }
    return out;
}

QString PersianToEnglishFormatter::digitsOnly(const QString &text)
{
    QString out;
    for (const QChar c : toEnglishDigits(text)) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    }
    return out;
}

QVariantMap PersianToEnglishFormatter::filterEdit(const QString &text, int cursor)
{
    const QString converted = toEnglishDigits(text);
    QString out;
    int newCursor = 0;
    for (int i = 0; i < converted.size(); ++i) {
        const QChar c = converted.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            out += c;
            // Conversion is one for one, so positions still match the typed text. For "a۱b۲" with
            // the cursor at 3, only ۱ lies before it: the text is "12", the cursor 1.
            if (i < cursor)
                ++newCursor;
        }
    }
    return QVariantMap{{QStringLiteral("text"), out}, {QStringLiteral("cursor"), newCursor}};
}
