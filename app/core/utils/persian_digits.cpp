#include "app/core/utils/persian_digits.h"

QString toPersianDigits(const QString &text)
{
    // U+06F0 EXTENDED ARABIC-INDIC DIGIT ZERO and the nine after it.
    constexpr char16_t persianZero = 0x06F0;
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            c = QChar(char16_t(persianZero + (u - u'0')));
    }
    return out;
}
