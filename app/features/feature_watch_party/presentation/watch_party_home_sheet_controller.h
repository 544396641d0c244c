#pragma once

#include "app/core/models/watch_party_model.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The actions of the home sheet: continue the active room, join by code, the
// events page. Each closes the sheet first.
class WatchPartyHomeSheetController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant activeParty READ activeParty WRITE setActiveParty NOTIFY activePartyChanged)

public:
    using QObject::QObject;

    QVariant activeParty() const;
    void setActiveParty(const QVariant &party);

    Q_INVOKABLE void continueActive();
    Q_INVOKABLE void joinByCode();
    Q_INVOKABLE void openEvents();

Q_SIGNALS:
    void activePartyChanged();
    void closeRequested();

private:
    std::optional<WatchPartyModel> m_activeParty;
};
