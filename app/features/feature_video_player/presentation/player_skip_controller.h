#pragma once

#include "app/core/models/playback_manifest.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The intro and recap windows of the manifest and their skip chips.
class PlayerSkipController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Registered by the player page.")
    Q_PROPERTY(bool showSkipIntro READ showSkipIntro NOTIFY chipsChanged)
    Q_PROPERTY(bool showSkipRecap READ showSkipRecap NOTIFY chipsChanged)

public:
    explicit PlayerSkipController(QObject *parent = nullptr) : QObject(parent) {}

    bool showSkipIntro() const { return m_showSkipIntro; }
    bool showSkipRecap() const { return m_showSkipRecap; }
    std::optional<SkipMarker> introMarker;
    std::optional<SkipMarker> recapMarker;
    bool introDismissed = false;
    bool recapDismissed = false;

    // Takes the windows and clears both dismissals.
    void setMarkers(std::optional<SkipMarker> intro, std::optional<SkipMarker> recap);
    // Both chips hidden, both dismissals cleared.
    void resetSkipState();
    // The chips for the position `s` in whole seconds: the recap wins inside
    // both windows; a window's end second is outside it.
    void updateSkipChips(qint64 s);
    // The viewer closed a chip: it stays hidden until the next markers.
    Q_INVOKABLE void dismissIntro();
    Q_INVOKABLE void dismissRecap();

Q_SIGNALS:
    void chipsChanged();

private:
    bool m_showSkipIntro = false;
    bool m_showSkipRecap = false;
};
