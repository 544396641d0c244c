#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Window width classes. The two enumerations draw the line at 600 on
// different sides: a window exactly 600 wide is a mobile PltformSize but a
// tablet DeviceType.

namespace PltformSizeEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(PltformSize)
enum class PltformSize { mobile, tablet, desktop };
Q_ENUM_NS(PltformSize)
}
using PltformSize = PltformSizeEnum::PltformSize;

// Width class of the continue-watching row.
namespace DeviceTypeEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(DeviceType)
enum class DeviceType { mobile, tablet, desktop };
Q_ENUM_NS(DeviceType)
}
using DeviceType = DeviceTypeEnum::DeviceType;

// Up to and including 600 mobile, above 1024 desktop, otherwise tablet.
constexpr PltformSize pltformSizeOf(double logicalWidth)
{
    if (logicalWidth <= 600)
        return PltformSize::mobile;
    if (logicalWidth > 1024)
        return PltformSize::desktop;
    return PltformSize::tablet;
}

// Below 600 mobile, below 1024 tablet, otherwise desktop.
constexpr DeviceType deviceTypeOf(double width)
{
    if (width < 600)
        return DeviceType::mobile;
    if (width < 1024)
        return DeviceType::tablet;
    return DeviceType::desktop;
}

// Width class of the title page and the pages opened from it: up to and
// including 600 mobile, from 1200 desktop, tablet between.
enum class TitlePageWidth { mobile, tablet, desktop };

constexpr TitlePageWidth titlePageWidthOf(double width)
{
    if (width <= 600)
        return TitlePageWidth::mobile;
    if (width < 1200)
        return TitlePageWidth::tablet;
    return TitlePageWidth::desktop;
}

// The class as the views name it: "mobile", "tablet" or "desktop".
inline QString titlePageWidthName(double width)
{
    switch (titlePageWidthOf(width)) {
    case TitlePageWidth::mobile:
        return QStringLiteral("mobile");
    case TitlePageWidth::tablet:
        return QStringLiteral("tablet");
    case TitlePageWidth::desktop:
        break;
    }
    return QStringLiteral("desktop");
}
