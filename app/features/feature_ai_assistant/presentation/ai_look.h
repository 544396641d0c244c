#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// How the quota chip looks for a quota: its state colour, and its bar of
// the share of tokens left, shown only for a positive limit.
struct AiQuotaChipLook
{
    Q_GADGET
    QML_VALUE_TYPE(aiQuotaChipLook)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(bool showBar MEMBER showBar)
    Q_PROPERTY(double barValue MEMBER barValue)

public:
    QColor color;
    bool showBar = false;
    // remaining / limit, within 0..1.
    double barValue = 0;

    // Unlimited: primary; used up or not in the plan: error; low: amber
    // 700; otherwise green 600.
    static AiQuotaChipLook of(int limit, int remaining, bool isLow, bool isDepleted);

    bool operator==(const AiQuotaChipLook &other) const = default;
};

// The assistant's colours beside the app theme's (the theme's accent is
// the primary colour, its error the error colour), and the chip's look.
// QML singleton `AiLook`.
class AiLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest CONSTANT)
    Q_PROPERTY(QColor errorContainer READ errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor orangeDeep READ orangeDeep CONSTANT)
    Q_PROPERTY(QColor orangeLight READ orangeLight CONSTANT)

public:
    using QObject::QObject;
    static AiLook *create(QQmlEngine *, QJSEngine *) { return new AiLook(); }

    static QColor primary();
    static QColor secondary() { return QColor(0x8E, 0x24, 0xAA); }
    static QColor error();
    static QColor surfaceVariant() { return QColor(0x3A, 0x3A, 0x3F); }
    static QColor surfaceContainerHighest() { return QColor(0x36, 0x36, 0x38); }
    static QColor errorContainer() { return QColor(0x8C, 0x1D, 0x18); }
    static QColor onErrorContainer() { return QColor(0xFF, 0xDA, 0xD6); }
    static QColor outline() { return QColor(0x93, 0x8F, 0x99); }
    // Amber 700 and green 600.
    static QColor amber() { return QColor(0xFF, 0xA0, 0x00); }
    static QColor green() { return QColor(0x43, 0xA0, 0x47); }
    // Orange 600 and 400, the buy button's gradient.
    static QColor orangeDeep() { return QColor(0xFB, 0x8C, 0x00); }
    static QColor orangeLight() { return QColor(0xFF, 0xA7, 0x26); }

    Q_INVOKABLE static AiQuotaChipLook chipLook(int limit, int remaining, bool isLow, bool isDepleted)
    {
        return AiQuotaChipLook::of(limit, remaining, isLow, isDepleted);
    }
};
