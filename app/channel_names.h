#pragma once

#include <QString>

// Names of the channels the host serves for the app: the window and its
// native splash overlay. The host registers its handlers under these names.
namespace HostChannels {
inline const QString window = QStringLiteral("lunaveo/macos_window");
inline const QString splash = QStringLiteral("lunaveo/macos_splash");
}
