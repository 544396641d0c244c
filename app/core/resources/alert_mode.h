#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The kind of a snack message; info is the default.
namespace AlertModeEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(AlertMode)
enum class AlertMode { success, error, warning, info };
Q_ENUM_NS(AlertMode)
}
using AlertMode = AlertModeEnum::AlertMode;

inline constexpr AlertMode defaultAlertMode = AlertMode::info;
