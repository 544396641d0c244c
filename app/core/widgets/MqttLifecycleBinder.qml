import QtQuick
import Lunaveo

// A root wrapper around the rest of the app: while it exists the push
// channel follows the app's lifecycle. Its content shows unchanged.
MqttLifecycleBinderState {
}
