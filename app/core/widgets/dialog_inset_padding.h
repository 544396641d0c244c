#pragma once

#include <QMarginsF>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The insets of every dialog and sheet of the app in a window `screenWidth`
// wide: 24 at each side up to 600, wider windows centre a 560 wide dialog
// (never less than 24); `vertical` above and below, else 24.
QMarginsF dialogInsetPadding(qreal screenWidth, std::optional<qreal> vertical = std::nullopt);

// The same for QML (singleton `DialogInset`).
class DialogInset : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit DialogInset(QObject *parent = nullptr) : QObject(parent) {}

    // {left, top, right, bottom}; a negative `vertical` means the default.
    Q_INVOKABLE QVariantMap dialogInsetPadding(qreal screenWidth, qreal vertical = -1) const;
};
