// The floor of the start-up benchmark: about the least a Qt Quick program
// does to show something. One window, one rectangle, one text; it quits
// after its first frame, printing its resident memory at that moment.

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>
#include <utility>

namespace {
// VmRSS of /proc/self/status, in kB.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
Window {
    width: 1280
    height: 800
    visible: true
    Rectangle {
        anchors.fill: parent
        color: "#08080c"
        Text {
            anchors.centerIn: parent
            color: "white"
            font.pixelSize: 32
            text: "Lunaveo"
        }
    }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [] {
            static bool printed = false;
            if (std::exchange(printed, true))
                return;
            std::printf("floor resident kB %ld\n", residentKb());
            std::fflush(stdout);
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
    return QGuiApplication::exec();
}
