import QtQuick
import Lunaveo

// The profiles as a grid of tiles, then the add tile when one more profile
// fits: 2, 3 or 4 columns by the window width, centred, at most 1040 wide,
// scrolling.
Flickable {
    id: grid
    property var profiles: null
    property bool canAdd: false
    property string enteringProfileId: ""
    property real windowWidth: width

    signal select(int row)
    signal add()

    readonly property int columns: ProfileLayoutRules.gridColumns(windowWidth)
    readonly property real rowGap: ProfileLayoutRules.gridRowGap(windowWidth)
    readonly property real columnGap: ProfileLayoutRules.gridColumnGap(windowWidth)
    readonly property real tileHeight: ProfileLayoutRules.gridTileHeight(windowWidth)
    readonly property real boxWidth: Math.min(width - 8, 1040)
    readonly property real tileWidth: (boxWidth - (columns - 1) * columnGap) / columns

    contentWidth: width
    contentHeight: flow.height
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Flow {
        id: flow
        objectName: "profileFlow"
        x: (grid.width - width) / 2
        width: grid.boxWidth
        spacing: grid.columnGap
        // Rows are separated by the row gap: the flow's spacing is the
        // column gap, so each tile carries the difference below it. The
        // page's mirroring lays the tiles from the right.

        Repeater {
            model: grid.profiles
            delegate: Item {
                required property int index
                required property string profileId
                required property string name
                required property string avatarUrl
                required property bool isLocked
                required property bool isKids
                width: grid.tileWidth
                height: grid.tileHeight + grid.rowGap - grid.columnGap
                ProfileAvatarTile {
                    objectName: "profileTile"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width, 160)
                    label: name
                    imageUrl: avatarUrl
                    locked: isLocked
                    kids: isKids
                    selected: profileId === grid.enteringProfileId
                    onTapped: grid.select(index)
                }
            }
        }
        Item {
            visible: grid.canAdd
            width: grid.tileWidth
            height: grid.tileHeight + grid.rowGap - grid.columnGap
            ProfileAvatarTile {
                objectName: "addTile"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 160)
                label: "افزودن پروفایل"
                isAdd: true
                onTapped: grid.add()
            }
        }
    }
}
