/*
 * Mounts the player's screens from the router's stack and gathers helpers for tests that play a
 * title. Each stack change first drops a page whose route is gone, then gives a new route on top
 * its controller or builds the player page from QML into the stage's window. preparePlayerWorld()
 * belongs before the first route is pushed, since it resets the router and puts in the silent
 * engine factory.
 */
#include "tests/support/player_stage.h"

#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/data/records/init_record_database.h"
#include "app/core/media/app_image_provider.h"
#include "platform/media_engine.h"
#include "platform/record_store.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_app.h"
#include "app/core/routes/app_routes.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QQmlComponent>
#include <QtDebug>

PlayerStage::PlayerStage(QSize size) : m_size(size)
{
    m_qml = std::make_unique<QQmlEngine>();
    m_qml->addImportPath(QStringLiteral("qrc:/"));
    // As the app's window has it: the player's pages show cached posters.
    m_qml->addImageProvider(QLatin1String(AppImageProvider::providerId), new AppImageProvider);
    m_window = std::make_unique<QQuickWindow>();
    m_window->setColor(Qt::black);
    m_window->resize(size);
    m_window->show();
    // Only later changes are heard: a route already on the stack is not mounted until the stack
    // changes again.
    connect(&Router::instance(), &Router::stackChanged, this, &PlayerStage::mountTop);
}

PlayerStage::~PlayerStage()
{
    disconnect(&Router::instance(), &Router::stackChanged, this, &PlayerStage::mountTop);
    // The page is only a visual child of the window, which does not own it, so it is deleted here
    // while the window and QML engine still exist.
    delete m_page.data();
    m_route.reset();
    m_window.reset();
    m_qml.reset();
}

VideoSurface *PlayerStage::surface() const
{
    return m_page ? m_page->findChild<VideoSurface *>(QStringLiteral("videoSurface")) : nullptr;
}

void PlayerStage::mountTop()
{
    Router &router = Router::instance();
    // A page whose route left the stack goes with it (its state is disposed
    // as the page is destroyed).
    if (m_page && !router.contains(m_pageRouteId))
        delete m_page.data();
    if (router.stack().isEmpty())
        return;
    const RouteEntry top = router.stack().last();
    // A new id on top gets a new controller; the same id, as when a page above it is popped, keeps
    // the one it has.
    if (top.screen == QLatin1String("VideoPlayerRoute") && (!m_route || m_route->route().id != top.id)) {
        m_route = std::make_unique<VideoPlayerRouteController>();
        m_route->setPage(top.toMap());
    } else if (top.screen == VideoPlayerRouteController::playerScreen && !m_page) {
        // Deleting the old page above cleared m_page, so a single stack change can replace one
        // player page with another.
        QQmlComponent component(m_qml.get(), QUrl(QStringLiteral("qrc:/Lunaveo/qml/FeatureNewVideoPlayer.qml")));
        QObject *made = component.createWithInitialProperties(QVariantMap{{QStringLiteral("page"), top.toMap()}});
        m_page = qobject_cast<QQuickItem *>(made);
        if (!m_page) {
            qWarning() << "player page not built:" << component.errors();
            delete made;
            return;
        }
        m_page->setParentItem(m_window->contentItem());
        m_page->setSize(QSizeF(m_size));
        // Set before the signal, so a handler that changes the stack re-enters mountTop() with the
        // right id to compare.
        m_pageRouteId = top.id;
        Q_EMIT pageMounted();
    }
}

Video demoFilm()
{
    Video video;
    video.id = QStringLiteral("mv_101");
    video.tag = QStringLiteral("niloufar-glass-clocks");
    video.type = QStringLiteral("movie");
    video.title = QStringLiteral("Demo");
    return video;
}

PlayerEngine *SilentEngineFactory::create() { return createWith(MediaEngineOptions()); }

PlayerEngine *SilentEngineFactory::createWith(const MediaEngineOptions &options)
{
    ensurePlayerEngineInitialized();
    MediaEngineOptions silent = options;
    // Set on a copy, after the caller's options, so an audio output the caller chose is
    // overridden.
    silent.audioOutput = QStringLiteral("null");
    return new MediaEngine(silent);
}

QQuickItem *findItemNamed(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    QList<QQuickItem *> below = root->childItems();
    // Items held as objects but drawn elsewhere come after the drawn ones; an item that is both is
    // listed once, so its subtree is not searched twice.
    for (QQuickItem *child : root->findChildren<QQuickItem *>(Qt::FindDirectChildrenOnly))
        if (!below.contains(child))
            below << child;
    for (QQuickItem *child : below)
        if (QQuickItem *found = findItemNamed(child, name))
            return found;
    return nullptr;
}

void putTemporaryRecordTables(const QTemporaryDir &dir)
{
    auto store = std::make_shared<RecordStore>();
    // `dir` has to outlive the use of the tables: QTemporaryDir removes its folder when destroyed.
    runTask(initRecordDatabase(store, dir.path()));
    locator().put<DictionaryDataBaseHelper>(std::make_shared<DictionaryDataBaseHelper>(store));
}

void preparePlayerWorld(SandboxApp &app, const QTemporaryDir &records)
{
    app.signIn(QStringLiteral("pf_1001"));
    putTemporaryRecordTables(records);
    locator().put<PlayerEngineFactory>(std::make_shared<SilentEngineFactory>());
    ControllerRegistry::instance().clear();
    Router::instance().resetForTest();
    registerAppRoutes(Router::instance());
}
