import QtQuick

// The layer above every screen that marks a robot user's session. It shows
// nothing while no robot user is signed in, and never takes input.
Item {
    enabled: false
}
