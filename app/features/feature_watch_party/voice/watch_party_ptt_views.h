#pragma once

#include "app/features/feature_watch_party/voice/watch_party_voice_controller.h"

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class WatchPartyVoiceSession;

// The form of the pill above a held push-to-talk button.
class WatchPartyPttFloaterModeNames : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WatchPartyPttFloaterMode)
    QML_UNCREATABLE("an enumeration")
public:
    enum WatchPartyPttFloaterMode { loading, speaking };
    Q_ENUM(WatchPartyPttFloaterMode)
};
using WatchPartyPttFloaterMode = WatchPartyPttFloaterModeNames::WatchPartyPttFloaterMode;

// One of the three level rings around the talking button.
struct WatchPartyPttRing
{
    Q_GADGET
    QML_VALUE_TYPE(watchPartyPttRing)
    Q_PROPERTY(double diameter MEMBER diameter)
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(QColor border MEMBER border)
    Q_PROPERTY(double borderWidth MEMBER borderWidth)
public:
    double diameter = 0;
    QColor fill;
    QColor border;
    double borderWidth = 0;
};

// The glow of the talking button.
struct WatchPartyPttGlow
{
    Q_GADGET
    QML_VALUE_TYPE(watchPartyPttGlow)
    Q_PROPERTY(double opacity MEMBER opacity)
    Q_PROPERTY(double spread MEMBER spread)
    Q_PROPERTY(double blur MEMBER blur)
public:
    double opacity = 0;
    double spread = 0;
    double blur = 0;
};

// The measures of the push-to-talk views; QML only animates between them.
// QML singleton `WatchPartyPttLook`.
class WatchPartyPttLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor redAccent READ redAccent CONSTANT)
    Q_PROPERTY(QColor talkingFill READ talkingFill CONSTANT)
    Q_PROPERTY(QColor busyFill READ busyFill CONSTANT)
    Q_PROPERTY(QColor voicelessFill READ voicelessFill CONSTANT)
    Q_PROPERTY(QColor loadingPill READ loadingPill CONSTANT)
    Q_PROPERTY(QColor speakingPill READ speakingPill CONSTANT)
    Q_PROPERTY(QColor badgeFill READ badgeFill CONSTANT)
    Q_PROPERTY(QColor badgeText READ badgeText CONSTANT)

public:
    using QObject::QObject;
    static WatchPartyPttLook *create(QQmlEngine *, QJSEngine *) { return new WatchPartyPttLook(); }

    // Material red accent (A200), red 900, grey 700 and grey 800.
    static QColor redAccent() { return QColor(0xFF, 0x52, 0x52); }
    static QColor talkingFill() { return QColor(0xB7, 0x1C, 0x1C); }
    static QColor busyFill() { return QColor(0x61, 0x61, 0x61); }
    static QColor voicelessFill() { return QColor(0x42, 0x42, 0x42); }
    // The pill: dark red while loading, red while speaking.
    static QColor loadingPill() { return QColor(0x8E, 0x1B, 0x1B); }
    static QColor speakingPill() { return QColor(0xD3, 0x2F, 0x2F); }
    // The speaker badge: translucent blue, light blue text.
    static QColor badgeFill() { return QColor(0x21, 0x96, 0xF3, 0x38); }
    static QColor badgeText() { return QColor(0x90, 0xCA, 0xF9); }

    // Ring `index` (0, 1, 2, drawn in that order) around a button of `size`
    // at `level` (clamped to 0..1).
    Q_INVOKABLE static WatchPartyPttRing ring(double size, double level, int index);
    Q_INVOKABLE static WatchPartyPttGlow glow(double level);
    // The scale of pulse dot `index` (0, 1, 2) at animation value `t`.
    Q_INVOKABLE static double pulseDotScale(double t, int index);
    // The pill's glow opacity at pulse `p` (0..1).
    Q_INVOKABLE static double floaterGlowOpacity(int mode, double p);
};

// What the button shows for one state of the voice.
struct WatchPartyPttDerivedState
{
    bool busy = false;
    bool floaterShown = false;
    WatchPartyPttFloaterMode floaterMode = WatchPartyPttFloaterModeNames::loading;
    QString label;
    // False: the press handler is none.
    bool pressEnabled = true;

    // Without a voice controller the voiceless look applies.
    static WatchPartyPttDerivedState of(bool holding, bool hasVoice, bool isTalking, bool isRemoteTalking,
                                        bool isConnecting);
};

// The session and the voice controller the push-to-talk views show, found
// in the controller registry without creating them. The controller is
// looked up again whenever the session's party or voice changes.
class WatchPartyVoiceLink : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY linkChanged)
    Q_PROPERTY(WatchPartyVoiceController *voice READ voice NOTIFY linkChanged)
    // "<name> صحبت می‌کند" while another member holds the floor; else empty.
    Q_PROPERTY(QString speakerText READ speakerText NOTIFY voiceStateChanged)

public:
    explicit WatchPartyVoiceLink(QObject *parent = nullptr);

    bool hasSession() const { return !m_session.isNull(); }
    WatchPartyVoiceController *voice() const;
    QString speakerText() const;

    // Looks the session and the controller up again.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void linkChanged();
    void voiceStateChanged();

protected:
    QPointer<WatchPartyVoiceSession> m_session;
    QPointer<WatchPartyVoiceController> m_voice;

private:
    QMetaObject::Connection m_partyConnection;
    QMetaObject::Connection m_voiceSetConnection;
    QList<QMetaObject::Connection> m_voiceConnections;
};

// The state behind `WatchPartyPttButton`: whether it is held, and what it
// shows and does for the voice's state.
class WatchPartyPttButtonState : public WatchPartyVoiceLink
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool holding READ holding NOTIFY buttonChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY buttonChanged)
    Q_PROPERTY(bool talking READ talking NOTIFY buttonChanged)
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
    Q_PROPERTY(bool floaterShown READ floaterShown NOTIFY buttonChanged)
    Q_PROPERTY(int floaterMode READ floaterMode NOTIFY buttonChanged)
    Q_PROPERTY(QString label READ label NOTIFY buttonChanged)
    Q_PROPERTY(bool pressEnabled READ pressEnabled NOTIFY buttonChanged)

public:
    explicit WatchPartyPttButtonState(QObject *parent = nullptr);

    bool holding() const { return m_holding; }
    bool busy() const { return derived().busy; }
    bool talking() const;
    double level() const;
    bool floaterShown() const { return derived().floaterShown; }
    int floaterMode() const { return int(derived().floaterMode); }
    QString label() const { return derived().label; }
    bool pressEnabled() const { return derived().pressEnabled; }

    // A press (left mouse button or touch) and its release or cancel.
    Q_INVOKABLE void _onMicPointerDown();
    Q_INVOKABLE void _onMicPointerUp();

Q_SIGNALS:
    void buttonChanged();
    void levelChanged();

private:
    WatchPartyPttDerivedState derived() const;
    void setHolding(bool holding);

    bool m_holding = false;
};

// The state of one remote audio sink: the controller it was made for.
class WatchPartyRemoteAudioSinkState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WatchPartyVoiceController *controller READ controller WRITE setController NOTIFY controllerChanged)
    // The sink's controller is still the registered one.
    Q_PROPERTY(bool serving READ serving NOTIFY controllerChanged)

public:
    using QObject::QObject;

    WatchPartyVoiceController *controller() const { return m_controller; }
    void setController(WatchPartyVoiceController *controller);
    bool serving() const;

    // After the sink's first frame: rebinds the remote audio when the sink
    // still serves the registered controller.
    Q_INVOKABLE void afterFirstFrame();

Q_SIGNALS:
    void controllerChanged();

private:
    QPointer<WatchPartyVoiceController> m_controller;
};
