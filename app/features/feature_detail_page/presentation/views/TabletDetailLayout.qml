import QtQuick
import Lunaveo

// The tablet arrangement: the desktop one with the tablet flag.
DesktopDetailLayout {
    tablet: true
}
