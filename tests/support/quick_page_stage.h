#pragma once

#include <QList>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>

#include <memory>

// One QML page of the app (qrc:/Lunaveo/qml/<type>.qml) made on its own
// engine and shown in a window of the given size; `page` is null (and
// `error` says why) when the page could not be made.
class QuickPageStage
{
public:
    QuickPageStage(const QString &type, QSize size);
    ~QuickPageStage();

    QQuickItem *page = nullptr;
    QString error;

    // The items of that object name in the page's visual tree (delegates of
    // views and repeaters included), and those of them that are visible.
    QList<QQuickItem *> named(const QString &name) const;
    QList<QQuickItem *> visibleNamed(const QString &name) const;
    QQuickItem *firstVisible(const QString &name) const;

    QQuickWindow &window() { return m_window; }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QObject> m_made;
};
