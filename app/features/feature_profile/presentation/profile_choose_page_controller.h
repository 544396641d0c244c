#pragma once

#include "app/core/models/v2_profile.h"
#include "app/features/feature_profile/presentation/profile_session_controller.h"
#include "toolkit/page_controller.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

// The profile pages' breakpoints as the views read them.
class ProfileLayoutRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The choose page's grid by window width: 2 columns below 600, 3 below
    // 900, else 4; the gaps and the tile height change at 600.
    Q_INVOKABLE static int gridColumns(qreal windowWidth);
    Q_INVOKABLE static qreal gridRowGap(qreal windowWidth) { return windowWidth < 600 ? 20 : 28; }
    Q_INVOKABLE static qreal gridColumnGap(qreal windowWidth) { return windowWidth < 600 ? 12 : 20; }
    Q_INVOKABLE static qreal gridTileHeight(qreal windowWidth) { return windowWidth < 600 ? 180 : 200; }
    // The management page: wider than 600 the settings shell, else the
    // narrow list; in the wide content a card takes the full width below
    // 760, else half of it less the 12 between two cards.
    Q_INVOKABLE static bool manageWideLayout(qreal windowWidth) { return windowWidth > 600; }
    Q_INVOKABLE static qreal manageCardWidth(qreal available) { return available < 760 ? available : (available - 12) / 2; }
};

// The profile choice page: who is watching. A locked profile first passes
// its PIN page; the chosen profile becomes the one in use and the app goes on
// through the mature-content road (v2) or straight home (legacy).
class ProfileChoosePageController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProfileSessionController *session READ session CONSTANT)
    Q_PROPERTY(QString enteringProfileId READ enteringProfileId NOTIFY enteringProfileIdChanged)

public:
    explicit ProfileChoosePageController(QObject *parent = nullptr);

    ProfileSessionController *session() const { return m_session; }
    QString enteringProfileId() const { return _enteringProfileId; }

    // The view's start after its first frame: a load of the profiles.
    Q_INVOKABLE void start();
    // A tap on the grid's tile `row`.
    Q_INVOKABLE void select(int row);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openCreate();
    Q_INVOKABLE void openManage();

    QCoro::Task<> _select(V2Profile profile);

Q_SIGNALS:
    void enteringProfileIdChanged();

private:
    void setEntering(const QString &id);

    QPointer<ProfileSessionController> m_session;
    QString _enteringProfileId;
};
