#include "app/config/app_theme.h"
#include "app/core/routes/app_routes.h"
#include "toolkit/router.h"

#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

// Where the tests save their renders for review: the folder named by
// LUNAVEO_RENDER_DIR, empty when it is not set (QML singleton
// `RenderOutput` of the module "LunaveoTest").
class RenderOutput : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString dir READ dir CONSTANT)
public:
    QString dir() const { return qEnvironmentVariable("LUNAVEO_RENDER_DIR"); }
};

// Prepares the process as the app's entry does before the first screen: the
// theme and the route table.
class QmlTestSetup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        // Transitions run as on a desktop with animations on.
        qputenv("LUNAVEO_REDUCE_MOTION", "0");
        installAppTheme();
        registerAppRoutes(Router::instance());
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        qmlRegisterSingletonType<RenderOutput>("LunaveoTest", 1, 0, "RenderOutput",
                                               [](QQmlEngine *, QJSEngine *) -> QObject * { return new RenderOutput; });
    }
};

QUICK_TEST_MAIN_WITH_SETUP(qml_tests, QmlTestSetup)
#include "qml_tests.moc"
