#include "app/main.h"

#include "host/app_delegate.h"
#include "host/main_host_window.h"
#include "host/qt_native_window.h"

#include "platform/app_links.h"
#include "platform/process_memory.h"

#include <QColor>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>

int main(int argc, char *argv[])
{
    // Before the first thread: each play's threads would otherwise keep
    // arenas of their own after the play.
    ProcessMemory::limitArenas();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Lunaveo"));
    QGuiApplication::setOrganizationName(QStringLiteral("Orvanta"));
    QGuiApplication::setDesktopFileName(QStringLiteral("lunaveo"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/host/lunaveo.svg")));

    AppDelegate delegate;
    QGuiApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());

    // A program that already runs takes the URLs and comes forward; this
    // start then ends.
    const QList<QUrl> openedUrls = AppLinks::urlsFromArguments(QGuiApplication::arguments().mid(1));
    if (AppLinks::sendToRunningInstance(AppLinks::defaultServerName(), openedUrls))
        return 0;

    // The player's video surface draws with libmpv's OpenGL render API, so
    // the scene graph runs OpenGL; where Qt has none (the offscreen
    // platform) it falls back to its software renderer, and so does the
    // surface.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // Small pictures and icons share texture atlases, by default of the
    // screen's size (2048 x 1024 on a 1280-wide screen): under software
    // rendering each is 8 MB of memory, mostly left empty by a list of
    // posters. Atlases of 512 hold the posters and icons all the same.
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") && !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "512");
        qputenv("QSG_ATLAS_HEIGHT", "512");
    }
    QQuickView view;
    view.setColor(QColor(8, 8, 12));
    MainHostWindow window(std::make_unique<QtNativeWindow>(&view));
    window.awakeFromNib(&view);
    QObject::connect(view.engine(), &QQmlEngine::quit, &app, &QGuiApplication::quit);
    view.show();

    delegate.applicationDidFinishLaunching({&window});
    delegate.applicationOpenUrls(openedUrls);

    lunaveo::main(&view);
    // Memory the UI frees as it goes (lists scrolled, pages closed) goes
    // back to the system.
    ProcessMemory::returnFreedPeriodically(&app);
    return app.exec();
}
