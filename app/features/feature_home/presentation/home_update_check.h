#pragma once

#include <QString>
#include <QVariant>
#include <QCoro/QCoroTask>

// The home screen's update check, run once when the home controller starts
// and not awaited. v2 mode (unless SKIP_FORCE_UPDATE_CHECK): the cached or
// fresh update answer may block the app behind the update overlay or offer
// an optional update once per latest build. Legacy mode: "update.php" may
// replace the stack with the legacy update screen or offer the legacy
// dialog once per latest build number. Failures are logged and skipped.
QCoro::Task<> checkForAppUpdate();

// The two roads, for their tests.
QCoro::Task<> checkForAppUpdateV2();
QCoro::Task<> checkForAppUpdateLegacy();

// The legacy home answer's update banner is due: the running build number,
// read as a number, is below `androidVersion` (a missing value counts 0).
bool legacyUpdateBannerDue(const QVariant &androidVersion);

inline const QString legacyOptionalUpdateDismissKey = QStringLiteral("optional_update_dismiss_macos_build");
inline const QString legacyUpdateDialogView = QStringLiteral("LegacyUpdateDialog");
