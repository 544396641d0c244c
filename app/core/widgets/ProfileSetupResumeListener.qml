import QtQuick
import Lunaveo

// A root wrapper around the rest of the app: on each return to the front an
// unfinished profile set-up resumes and a pending AI-credit payment is asked
// about. Its content shows unchanged.
ProfileSetupResumeListenerState {
}
