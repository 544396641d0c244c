import QtQuick
import QtQuick.Dialogs
import Lunaveo

// The desktop's file dialog for one file, of the kinds it is given (picture
// files unless told otherwise). It answers the chosen file's URL, or
// nothing when the user cancels.
Item {
    id: picker
    property Item backdrop: null
    property string title: "انتخاب تصویر"
    property var nameFilters: ["تصویرها (*.png *.jpg *.jpeg *.webp *.gif *.bmp *.heic)"]
    signal answered(var answer)

    FileDialog {
        id: files
        title: picker.title
        fileMode: FileDialog.OpenFile
        nameFilters: picker.nameFilters
        onAccepted: picker.answered(selectedFile)
        onRejected: picker.answered(undefined)
    }
    Component.onCompleted: files.open()
}
