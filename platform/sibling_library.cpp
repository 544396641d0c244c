/*
 * Finds a C entry in a library that lies in the same folder as the binary holding this code,
 * loading that library on the way. A failed load and a missing entry both end as text in the
 * result and one warning in the log.
 */
#include "platform/sibling_library.h"

#include "platform/debug_log.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace {

// The folder this library was loaded from.
QString appLibraryFolder()
{
    Dl_info info{};
    // Asking for the address of a function defined here yields the path of this binary, not of the
    // executable that loaded it.
    if (dladdr(reinterpret_cast<void *>(&appLibraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace

SiblingSymbol resolveSiblingLibrary(const QString &fileName, const char *symbol)
{
    SiblingSymbol found;
    // Destroying a QLibrary does not unload it, so the address stays usable after this returns.
    QLibrary library(QDir(appLibraryFolder()).filePath(fileName));
    if (!library.load()) {
        found.error = QStringLiteral("%1 not loaded: %2").arg(fileName, library.errorString());
    } else {
        found.address = reinterpret_cast<void *>(library.resolve(symbol));
        if (!found.address)
            found.error = QStringLiteral("%1 without %2: %3").arg(fileName, QString::fromLatin1(symbol),
                                                                 library.errorString());
    }
    if (!found.error.isEmpty())
        logWarning(QStringLiteral("[Platform] ") + found.error);
    return found;
}
