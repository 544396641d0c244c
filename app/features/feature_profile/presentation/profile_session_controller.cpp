#include "app/features/feature_profile/presentation/profile_session_controller.h"

#include "app/locator.h"

ProfileSessionController::ProfileSessionController(QObject *parent) : QObject(parent)
{
    connect(this, &ProfileSessionController::profilesChanged, this, &ProfileSessionController::canAddProfileChanged);
    connect(this, &ProfileSessionController::maxProfilesChanged, this,
            &ProfileSessionController::canAddProfileChanged);
}

ProfileSessionController *ProfileSessionController::create(QQmlEngine *, QJSEngine *)
{
    return qmlGlobalController<ProfileSessionController>();
}
