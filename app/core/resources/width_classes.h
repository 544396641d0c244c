#pragma once

#include <QObject>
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
