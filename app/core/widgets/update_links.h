#pragma once

#include "toolkit/page_controller.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The update views' buttons: each opens a download or store address the way
// its view asks for. The forced update's button shows its own progress and
// failure instead of a snack message.
class UpdateLinks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool opening READ opening NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

public:
    explicit UpdateLinks(QObject *parent = nullptr) : QObject(parent) {}

    bool opening() const { return m_opening; }
    QString errorText() const { return m_errorText; }

    // The blocking overlay's download button: no snack message; a failure
    // shows under the button.
    Q_INVOKABLE void openForced(const QString &url);
    // The optional dialog's update button (a failure shows a snack message).
    Q_INVOKABLE void openOptional(const QString &url);
    // The legacy dialog's update button and the legacy home banner.
    Q_INVOKABLE void openSafe(const QString &url);
    // The legacy update screen's button.
    Q_INVOKABLE void openDownload(const QString &url);

Q_SIGNALS:
    void stateChanged();

private:
    bool m_opening = false;
    QString m_errorText;
};

// The legacy update screen, opened as the only page when the legacy server
// names a mandatory update: the address, title and text it shows.
class UpdateScreenController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url NOTIFY pageChanged)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    Q_PROPERTY(QString text READ text NOTIFY pageChanged)

public:
    explicit UpdateScreenController(QObject *parent = nullptr) : PageController(parent) {}

    static inline const QString screen = QStringLiteral("UpdateScreen");

    QString url() const { return m_url; }
    // The answer's title, else the screen's own.
    QString title() const;
    QString text() const { return m_text; }

protected:
    void onRoute(const RouteEntry &route) override;

private:
    QString m_url;
    QString m_title;
    QString m_text;
};
