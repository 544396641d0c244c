import QtQuick
import QtQuick.Layouts
import Lunaveo

// The home shell's page stack: only the current page and the `keepRecent`
// most recently shown ones are alive. A page never shown is never built; one
// that drops out of the recent list is destroyed and built afresh when it is
// shown again.
StackLayout {
    id: stack
    // One component per page.
    property list<Component> pages
    property int keepRecent: 2
    // Most recent first; starts as just the initial index.
    property var recent: []
    // The index the recent list was last updated for.
    property int _shownIndex: -1

    Component.onCompleted: {
        _shownIndex = currentIndex
        recent = [currentIndex]
    }
    onCurrentIndexChanged: {
        if (_shownIndex < 0 || currentIndex === _shownIndex)
            return
        _shownIndex = currentIndex
        var next = recent.filter(function(i) { return i !== stack.currentIndex })
        next.unshift(currentIndex)
        while (next.length > keepRecent + 1)
            next.pop()
        recent = next
    }

    Repeater {
        model: stack.pages.length
        delegate: KeepAliveWrapper {
            required property int index
            objectName: "page" + index
            Layout.fillWidth: true
            Layout.fillHeight: true
            keepAlive: index === stack.currentIndex
            active: stack.recent.indexOf(index) >= 0
            sourceComponent: stack.pages[index]
        }
    }

    // One page: built while it is current or recent, an empty box otherwise.
    // The keep-alive flag marks the current page for an enclosing list that
    // would otherwise drop it.
    component KeepAliveWrapper: Loader {
        property bool keepAlive: false
    }
}
