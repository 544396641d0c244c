import QtQuick

// A root wrapper around the rest of the app; it passes its content through.
Item {
}
