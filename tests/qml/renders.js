// What the render tests share: the checks of what a render must show, and
// saving the picture into LUNAVEO_RENDER_DIR when it is set. Each function
// takes the calling TestCase first, for its checks and its grabs.

// Zero-width non-joiners do not count when texts are compared.
function plain(text) {
    return String(text).replace(/\u200C/g, "").trim()
}

// The visible items under `root` that show on it (a size, and a place that
// meets the root's box), `root` first.
function shownItems(root) {
    var found = []
    function walk(item) {
        // The children of a hidden item are hidden; those of an item without
        // a size may still show.
        if (!item.visible)
            return
        if (item.width > 0 && item.height > 0) {
            var at = item.mapToItem(root, 0, 0)
            if (at.x < root.width && at.y < root.height && at.x + item.width > 0 && at.y + item.height > 0)
                found.push(item)
        }
        for (var i = 0; i < item.children.length; ++i)
            walk(item.children[i])
    }
    walk(root)
    return found
}

// Fails `testCase` unless `item`, once a frame has been drawn, is visible at
// `width` × `height` (either may be left out) and shows every text of `expected.texts` (compared
// without blanks at the ends) and a visible item named by each of
// `expected.items` (object names).
function check(testCase, item, expected) {
    testCase.verify(item && item.visible, "the render is visible")
    // Positioners lay out before the next frame: the check reads that one.
    testCase.waitForRendering(item)
    if (expected.width !== undefined)
        testCase.compare(item.width, expected.width, "the render's width")
    if (expected.height !== undefined)
        testCase.compare(item.height, expected.height, "the render's height")
    testCase.verify(item.width > 0 && item.height > 0, "the render has a size")
    var shown = shownItems(item)
    var texts = expected.texts || []
    for (var t = 0; t < texts.length; ++t) {
        var wanted = plain(texts[t])
        var hit = shown.some(function(candidate) {
            return typeof candidate.text === "string" && plain(candidate.text) === wanted
        })
        if (!hit) {
            var seen = shown.filter(function(candidate) { return typeof candidate.text === "string" })
                            .map(function(candidate) { return plain(candidate.text) })
            testCase.verify(false, "the render shows the text \"" + texts[t] + "\" (it shows: "
                                   + seen.join(" | ") + ")")
        }
    }
    var names = expected.items || []
    for (var n = 0; n < names.length; ++n) {
        var name = names[n]
        testCase.verify(shown.some(function(candidate) { return candidate.objectName === name }),
                        "the render shows " + name)
    }
}

// How many items named `name` the render shows.
function countShown(item, name) {
    return shownItems(item).filter(function(candidate) { return candidate.objectName === name }).length
}

// Saves the picture of `item` as <name>-<width>x<height>.png into
// LUNAVEO_RENDER_DIR; nothing when it is not set.
function save(testCase, item, name) {
    if (driver.renderDir.length === 0)
        return
    testCase.waitForRendering(item)
    testCase.grabImage(item).save(driver.renderDir + "/" + name + "-" + Math.round(item.width) + "x"
                                  + Math.round(item.height) + ".png")
}
