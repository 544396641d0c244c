#include "app/features/feature_profile/presentation/profile_session_controller.h"

ProfileSessionController::ProfileSessionController(QObject *parent) : QObject(parent)
{
    connect(this, &ProfileSessionController::profilesChanged, this, &ProfileSessionController::canAddProfileChanged);
    connect(this, &ProfileSessionController::maxProfilesChanged, this,
            &ProfileSessionController::canAddProfileChanged);
}
