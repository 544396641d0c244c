#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The app-wide controllers of one part that the views of another part follow,
// found through their seams so that no view names another part's type
// (singleton `SharedControllers`). Each is null while its part is not in the
// app.
class SharedControllers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The search page's input (SearchInputSource), which another search
    // field edits and follows.
    Q_PROPERTY(QObject *search READ search CONSTANT)
    // Emits activeProfileChanged() when another profile is in use
    // (ActiveProfileSource).
    Q_PROPERTY(QObject *profileSession READ profileSession CONSTANT)

public:
    using QObject::QObject;

    QObject *search() const;
    QObject *profileSession() const;
};
