#pragma once

#include <QString>

// Parts of the platform layer that pull in large libraries few sessions use
// (GStreamer for the voice, zxing-cpp for the QR reader) are built into
// libraries of their own, put beside the App library and loaded at first use,
// so a start neither maps nor relocates them.

struct SiblingSymbol
{
    void *address = nullptr;
    // Why the library or its entry was not found (empty when found).
    QString error;
};

// Loads `fileName` from the folder the App library was loaded from (once;
// it stays loaded) and looks up the C entry `symbol`. A failure is logged.
SiblingSymbol resolveSiblingLibrary(const QString &fileName, const char *symbol);
