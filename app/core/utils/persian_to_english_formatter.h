#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The input filter of the phone and code fields: Persian (U+06F0..U+06F9) and
// Arabic-Indic (U+0660..U+0669) digits become ASCII digits; nothing else
// changes, so the cursor keeps its place. The fields then keep digits only.
class PersianToEnglishFormatter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static QString toEnglishDigits(const QString &text);
    // toEnglishDigits, then every character that is not an ASCII digit
    // dropped.
    static QString digitsOnly(const QString &text);

    // For a field as it is edited: the filtered text and where its cursor
    // goes ({"text", "cursor"}), the cursor moved left by the characters
    // dropped before it.
    Q_INVOKABLE static QVariantMap filterEdit(const QString &text, int cursor);
};
