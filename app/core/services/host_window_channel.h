#pragma once

#include "app/channel_names.h"

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

class QQmlEngine;
class QJSEngine;



// Asks the host for the centred desktop frame; every error is swallowed.
QCoro::Task<> applyMacOSDesktopFrame();
// Re-applies the desktop frame, lets the first frame through, then asks the
// host to remove its splash overlay; errors are swallowed.
QCoro::Task<> removeNativeSplash();

// The app's first frame is held back until the first screen releases it.
class FirstFrameGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool released READ released NOTIFY releasedChanged)
public:
    static FirstFrameGate &instance();
    static FirstFrameGate *create(QQmlEngine *, QJSEngine *);

    bool released() const { return m_released; }
    void hold();
    Q_INVOKABLE void release();
    // What a screen that can be the first one shown does when it appears:
    // removeNativeSplashAfterFirstFrame(item).
    Q_INVOKABLE void releaseAfterFirstFrame(QQuickItem *item);

Q_SIGNALS:
    void releasedChanged();

private:
    explicit FirstFrameGate(QObject *parent = nullptr) : QObject(parent) {}
    bool m_released = true;
};

// Lets the held first frame through; later calls do nothing.
void releaseFirstFrame();

// Lets the first frame through and removes the host's native splash after
// the next frame of the window that shows `item` (at once without an item).
// Once the window is known the removal runs even when the screen is gone by
// then.
void removeNativeSplashAfterFirstFrame(QQuickItem *item);
