#include "main.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Lunaveo"));
    QGuiApplication::setOrganizationName(QStringLiteral("Orvanta"));

    QQuickView view;
    view.resize(1280, 800);
    view.show();
    QObject::connect(view.engine(), &QQmlEngine::quit, &app, &QGuiApplication::quit);

    lunaveo::main(&view);
    return app.exec();
}
