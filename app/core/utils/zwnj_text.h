#pragma once

#include <QChar>
#include <QString>

// Persian is written with or without its zero-width non-joiners (U+200C):
// "می‌شود" and "میشود" are one word. Text from the server, the store or the
// keyboard is compared without them.
inline constexpr char16_t zeroWidthNonJoiner = u'\u200C';

inline QString withoutZwnj(QString text)
{
    text.remove(QChar(zeroWidthNonJoiner));
    return text;
}

inline bool sameIgnoringZwnj(const QString &a, const QString &b)
{
    if (!a.contains(QChar(zeroWidthNonJoiner)) && !b.contains(QChar(zeroWidthNonJoiner)))
        return a == b;
    return withoutZwnj(a) == withoutZwnj(b);
}
