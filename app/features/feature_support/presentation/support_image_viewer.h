#pragma once

#include "toolkit/page_controller.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Opens a chat picture full screen: the attachment, or the user's local
// file; nothing when neither is given.
class SupportImageViewer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE bool open(const QString &attachmentId, const QString &localPath);
    static inline const QString page = QStringLiteral("SupportImageViewerPage");
};

// The viewer page's state: which picture it shows, from the route.
class SupportImageViewerState : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source NOTIFY routeRead)
    Q_PROPERTY(bool missing READ missing NOTIFY routeRead)

public:
    using PageController::PageController;

    // "file://…" for a local file, the attachment's address otherwise; the
    // image cache adds the bearer when it fetches it.
    QString source() const { return m_source; }
    bool missing() const { return m_source.isEmpty(); }

Q_SIGNALS:
    void routeRead();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    QString m_source;
};
