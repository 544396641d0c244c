import QtQuick
import QtQuick.Dialogs
import Lunaveo

// The desktop's file dialog for one picture file. It answers the chosen
// file's URL, or nothing when the user cancels.
Item {
    id: picker
    property Item backdrop: null
    signal answered(var answer)

    FileDialog {
        id: files
        title: "انتخاب تصویر"
        fileMode: FileDialog.OpenFile
        nameFilters: ["تصویرها (*.png *.jpg *.jpeg *.webp *.gif *.bmp *.heic)"]
        onAccepted: picker.answered(selectedFile)
        onRejected: picker.answered(undefined)
    }
    Component.onCompleted: files.open()
}
