import QtQuick
import Lunaveo

// A root wrapper around the rest of the app: once the first frame is out,
// links opened from outside reach their screens. Its content shows unchanged.
DeepLinkAppBootstrapState {
}
