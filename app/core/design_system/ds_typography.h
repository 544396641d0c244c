#pragma once

#include "app/config/app_theme.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The text styles the shared views draw with, read from the app theme. In
// QML the singleton `DsTypography`; in C++ `DsTypography::of()`.
class DsTypography : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(TextStyle titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(TextStyle titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(TextStyle bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(TextStyle bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(TextStyle labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(TextStyle labelMedium READ labelMedium CONSTANT)

public:
    explicit DsTypography(QObject *parent = nullptr) : QObject(parent) {}

    // The styles of the current theme, read anew on every call.
    struct Styles
    {
        TextStyle titleLarge, titleMedium, bodyMedium, bodySmall, labelLarge, labelMedium;
    };
    static Styles of();

    TextStyle titleLarge() const { return AppTheme::textTheme().titleLarge; }
    TextStyle titleMedium() const { return AppTheme::textTheme().titleMedium; }
    TextStyle bodyMedium() const { return AppTheme::textTheme().bodyMedium; }
    TextStyle bodySmall() const { return AppTheme::textTheme().bodySmall; }
    TextStyle labelLarge() const { return AppTheme::textTheme().labelLarge; }
    TextStyle labelMedium() const { return AppTheme::textTheme().labelMedium; }
};
