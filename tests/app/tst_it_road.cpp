#include "app/core/utils/zwnj_text.h"
#include "app/features/feature_home/domain/home_continue_watching_mapper.h"
#include "app/features/feature_home/presentation/home_page_controller.h"
#include "app/main.h"
#include "host/app_delegate.h"
#include "host/main_host_window.h"
#include "host/qt_native_window.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "tests/support/sandbox.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "test_paths.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/types.h>

// The road a new user takes, walked through the real app: the host's window,
// the app's own start-up, QML and services, against the sandbox, on a fresh
// data folder. Each step is a test function of its own, run in order, so a
// failure names its step; a step after a broken one is skipped. The steps
// press, type and scroll on what the window shows (items found by their
// object names) through the window's input events, as a user does; they
// read the app's state only to see where the road has led.
class TestItRoad : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    QTemporaryDir m_config;
    QTemporaryDir m_runtime;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<MainHostWindow> m_host;
    AppDelegate m_delegate;
    bool m_broken = false;
    // The sandbox while a step has it refuse connections: opened again at
    // the end should that step fail.
    pid_t m_refusing = 0;

    static constexpr int kStep = 20000;
    // The film whose page the party steps start from.
    inline static const QString kPartyFilm = QStringLiteral("niloufar-glass-clocks");

    // --- What the window shows ---------------------------------------------

    static bool effectivelyShown(const QQuickItem *item)
    {
        for (const QQuickItem *at = item; at; at = at->parentItem()) {
            if (!at->isVisible() || at->opacity() <= 0.01)
                return false;
        }
        return item->width() > 0 && item->height() > 0;
    }

    // Walks the visual tree: list delegates have no object parent to find
    // them by.
    static void collect(QQuickItem *item, const std::function<bool(QQuickItem *)> &match, QList<QQuickItem *> *out)
    {
        if (!item->isVisible())
            return;
        if (match(item))
            out->append(item);
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *child : children)
            collect(child, match, out);
    }

    // The shown items that `match`, inside the window, the topmost last.
    QList<QQuickItem *> shownWhere(const std::function<bool(QQuickItem *)> &match) const
    {
        QList<QQuickItem *> all;
        collect(m_view->contentItem(), match, &all);
        QList<QQuickItem *> out;
        const QRectF window(QPointF(0, 0), m_view->size());
        for (QQuickItem *item : std::as_const(all)) {
            if (!effectivelyShown(item))
                continue;
            const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            if (window.contains(rect.center()))
                out.append(item);
        }
        return out;
    }
    QQuickItem *shown(const QString &name) const
    {
        const QList<QQuickItem *> items = shownWhere([&name](QQuickItem *item) { return item->objectName() == name; });
        return items.isEmpty() ? nullptr : items.last();
    }
    // A shown item named `name` whose property `property` reads `value`.
    QQuickItem *shown(const QString &name, const char *property, const QVariant &value) const
    {
        const QList<QQuickItem *> items = shownWhere([&](QQuickItem *item) {
            return item->objectName() == name && item->property(property) == value;
        });
        return items.isEmpty() ? nullptr : items.last();
    }
    // A shown title card of the title `tag`.
    QQuickItem *card(const QString &tag) const
    {
        const QList<QQuickItem *> items = shownWhere([&tag](QQuickItem *item) {
            return item->objectName() == QLatin1String("movieCard")
                   && item->property("item").toMap().value(QStringLiteral("tag")).toString() == tag;
        });
        return items.isEmpty() ? nullptr : items.last();
    }

    QPoint centreOf(const QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // The navigator takes no input while a page fades in or out.
    bool navigatorSettled() const
    {
        const QObject *stack = m_view->rootObject()->property("stackView").value<QObject *>();
        return stack && !stack->property("busy").toBool();
    }

    QString route() const { return Router::instance().currentRoute(); }

    // --- What the user does -------------------------------------------------

    void click(const QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        QTRY_VERIFY_WITH_TIMEOUT(navigatorSettled(), 5000);
        const QPoint at = centreOf(item);
        QTest::mouseMove(m_view.get(), at);
        QTest::mouseClick(m_view.get(), button, Qt::NoModifier, at);
    }
    // Types text into the item that has the keyboard focus, Persian too.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_view.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_view.get(), key, modifiers);
    }
    // Drags the page named `pageName` upwards (towards its end), or downwards
    // (towards its start) when `back`, a quarter of the window at a time,
    // until `found` answers an item (at most 20 drags). The page is found
    // again before every drag: the home rebuilds its list while it loads
    // again, and a page held across drags may be gone.
    QQuickItem *scrollTo(const QString &pageName, const std::function<QQuickItem *()> &found, bool back = false)
    {
        // Every list or page the item lies in has come to rest.
        const auto resting = [](const QQuickItem *target) {
            for (const QQuickItem *at = target; at; at = at->parentItem()) {
                if (at->inherits("QQuickFlickable") && at->property("moving").toBool())
                    return false;
            }
            return true;
        };
        for (int drag = 0; drag < 20; ++drag) {
            if (QQuickItem *target = found(); target && navigatorSettled()) {
                if (QTest::qWaitFor([&] { return found() && resting(found()); }, 5000))
                    return found();
            }
            const QQuickItem *item = shown(pageName);
            if (!item) {
                static_cast<void>(QTest::qWaitFor([&] { return shown(pageName) != nullptr; }, 5000));
                continue;
            }
            const QPoint from = centreOf(item) + QPoint(0, back ? -m_view->height() / 6 : m_view->height() / 6);
            const int distance = back ? -m_view->height() / 4 : m_view->height() / 4;
            QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, from);
            for (int step = 1; step <= 10; ++step)
                QTest::mouseMove(m_view.get(), from - QPoint(0, distance * step / 10), 16);
            // Held still before letting go, so the page stops where it was
            // dragged to instead of gliding past.
            for (int hold = 0; hold < 4; ++hold)
                QTest::mouseMove(m_view.get(), from - QPoint(0, distance), 40);
            QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, from - QPoint(0, distance), 16);
            // The page glides on a little after the drag.
            if (QTest::qWaitFor([&found] { return found() != nullptr; }, 600))
                continue;
        }
        return found();
    }

    // `item` when the window shows all of it, else null.
    QQuickItem *wholeInView(QQuickItem *item) const
    {
        if (!item)
            return nullptr;
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return QRectF(QPointF(0, 0), m_view->size()).contains(rect) ? item : nullptr;
    }

    // Selects a tab of the home shell by its entry in the side bar.
    void openSideNav(const QString &item)
    {
        const QString name = QStringLiteral("home_side_nav_item_") + item;
        QTRY_VERIFY_WITH_TIMEOUT(shown(name) && navigatorSettled(), kStep);
        click(shown(name));
    }
    // Goes back from a page opened over the home shell.
    void backHome()
    {
        QTRY_VERIFY_WITH_TIMEOUT(navigatorSettled(), kStep);
        press(Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);
    }

    // The shown item `name` where the user sees it. The window places what
    // positioners and layouts hold (a dialog's column of controls) when it
    // polishes them, just before it draws a frame, so an item that has just
    // appeared may not stand where it will be drawn; once two frames asked
    // for after it appeared have been drawn, it does. Null when it does not
    // appear.
    QQuickItem *laidOut(const QString &name)
    {
        if (!QTest::qWaitFor([&] { return shown(name) != nullptr; }, kStep))
            return nullptr;
        int drawn = 0;
        QObject counter;
        connect(m_view.get(), &QQuickWindow::frameSwapped, &counter, [&drawn] { ++drawn; }, Qt::QueuedConnection);
        for (int frame = 1; frame <= 2; ++frame) {
            m_view->update();
            if (!QTest::qWaitFor([&] { return drawn >= frame; }, kStep))
                return nullptr;
        }
        return shown(name);
    }
    // The film's page from its home card, and there its party sheet.
    void openPartySheetOfTheFilm()
    {
        QTRY_VERIFY_WITH_TIMEOUT(shown("home_wide_scroll_view"), kStep);
        QQuickItem *cardOfFilm = scrollTo(QStringLiteral("home_wide_scroll_view"), [this] { return card(kPartyFilm); });
        QVERIFY(cardOfFilm);
        click(cardOfFilm);
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/detail/") + kPartyFilm, kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("heroAction_party"), kStep);
        click(shown("heroAction_party"));
    }
    // Back from the lobby to the film's page, and from there home.
    void leaveLobbyForHome()
    {
        click(shown("lobbyBack"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/detail/") + kPartyFilm, kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("detailBack") && navigatorSettled(), kStep);
        click(shown("detailBack"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(Sandbox::instance().isRunning(), qPrintable(Sandbox::instance().error()));
        Sandbox::instance().reset();
        QProcess env;
        env.start(QStringLiteral(LUNAVEO_SOURCE_DIR "/scripts/sandbox-env"),
                  {qEnvironmentVariable("LUNAVEO_SANDBOX_STATE"), m_config.path()});
        QVERIFY(env.waitForFinished(30000));
        QVERIFY2(env.exitCode() == 0, env.readAllStandardError().constData());

        // A fresh data folder, this run's own settings and link socket; no
        // message bus, so the session's secrets live in the data folder,
        // where the next start finds them.
        qputenv("LUNAVEO_DATA_DIR", m_data.path().toUtf8());
        qputenv("LUNAVEO_CONFIG_DIR", m_config.path().toUtf8());
        qputenv("LUNAVEO_APP_LINKS_SOCKET", (m_runtime.path() + QStringLiteral("/links")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("LUNAVEO_START_ROUTE");

        // As the program starts.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        m_view = std::make_unique<QQuickView>();
        m_view->setColor(QColor(8, 8, 12));
        m_host = std::make_unique<MainHostWindow>(std::make_unique<QtNativeWindow>(m_view.get()));
        m_host->awakeFromNib(m_view.get());
        m_view->show();
        m_delegate.applicationDidFinishLaunching({m_host.get()});
        lunaveo::main(m_view.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // The desktop layouts: the window as wide as the host allows.
        m_view->resize(1280, 800);
    }

    void init()
    {
        if (m_broken)
            QSKIP("an earlier step left the road");
    }
    // A failed step leaves the window's picture in LUNAVEO_RENDER_DIR when
    // that is set, for a look at what the user would have seen.
    void cleanup()
    {
        if (!QTest::currentTestFailed())
            return;
        m_broken = true;
        const QString dir = qEnvironmentVariable("LUNAVEO_RENDER_DIR");
        if (!dir.isEmpty())
            m_view->grabWindow().save(dir + QStringLiteral("/road-") + QLatin1String(QTest::currentTestFunction())
                                      + QStringLiteral(".png"));
    }

    // First start: the splash, then the introduction, whose button leads
    // home once the introduction's registration is over.
    void onboarding()
    {
        QTRY_VERIFY_WITH_TIMEOUT(route() == QStringLiteral("/onboard") && shown("startButton"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(shown("startButton")->opacity(), 1.0, kStep);
        click(shown("startButton"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);
    }

    // The top bar's sign-in, a number, a wrong code, then the sandbox's code,
    // each sent with Enter.
    void phoneSignIn()
    {
        QTRY_VERIFY_WITH_TIMEOUT(shown("home_wide_profile_button"), kStep);
        click(shown("home_wide_profile_button"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/login_screen"), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("phoneField"), kStep);
        click(shown("phoneField"));
        type(QStringLiteral("9121234567"));
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shown("codeField"), kStep);

        // Five digits are a whole code; Enter sends them.
        type(QStringLiteral("13579"));
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shown("errorLine"), kStep);
        QCOMPARE(shown("errorLine")->property("text").toString(), QStringLiteral("کد وارد شده اشتباه هست"));
        QCOMPARE(route(), QStringLiteral("/login_screen"));

        for (int i = 0; i < 5; ++i)
            press(Qt::Key_Backspace);
        type(QStringLiteral("24680"));
        press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/SignInProfileScreen"), kStep);
    }

    // The first sign-in asks for a name; the start button leads to the
    // profile choice with the success message.
    void profileCompletion()
    {
        QTRY_VERIFY_WITH_TIMEOUT(shown("nameField"), kStep);
        QQuickItem *name = shown("nameField")->findChild<QQuickItem *>(QStringLiteral("input"));
        QVERIFY(name);
        click(name);
        type(QStringLiteral("سارا"));
        click(shown("startButton"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/profile-choose"), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("snackCard"), kStep);
        const QQuickItem *snack = shown("snackCard")->parentItem();
        QCOMPARE(snack->property("message").toString(), QStringLiteral("با موفقیت وارد شدید"));
        // It lies over the bottom of the window until it goes.
        QTRY_VERIFY_WITH_TIMEOUT(!shown("snackCard"), kStep);
    }

    // The locked profile asks for its PIN; leaving its page without it
    // changes nothing; its PIN on the keypad opens it, and the mature-content
    // question (left off) leads home.
    void lockedProfileWithItsPin()
    {
        const QString locked = QStringLiteral("بردیا");
        QTRY_VERIFY_WITH_TIMEOUT(shown("profileTile", "label", locked), kStep);
        click(shown("profileTile", "label", locked));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/ProfilePinPage"), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("changeProfile"), kStep);
        click(shown("changeProfile"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/profile-choose"), kStep);

        QTRY_VERIFY_WITH_TIMEOUT(shown("profileTile", "label", locked), kStep);
        click(shown("profileTile", "label", locked));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/ProfilePinPage"), kStep);
        // Escape leaves it too.
        QTRY_VERIFY_WITH_TIMEOUT(shown("pinKey", "label", QStringLiteral("4")) && navigatorSettled(), kStep);
        press(Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/profile-choose"), kStep);

        QTRY_VERIFY_WITH_TIMEOUT(shown("profileTile", "label", locked), kStep);
        click(shown("profileTile", "label", locked));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/ProfilePinPage"), kStep);
        for (const QString &digit : {QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("2"), QStringLiteral("6")}) {
            QTRY_VERIFY_WITH_TIMEOUT(shown("pinKey", "label", digit), kStep);
            click(shown("pinKey", "label", digit));
        }
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/MatureContentOnboardingScreen"), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("continueButton"), kStep);
        click(shown("continueButton"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);
    }

    // Pictures named by a path in the answers (the genre icons, the header's
    // avatar) load from the file base.
    void homePictures()
    {
        QTRY_VERIFY_WITH_TIMEOUT(shown("wideGenreCard"), kStep);
        const auto loadedPictures = [this](const QString &within) {
            int loaded = 0;
            const QList<QQuickItem *> holders = shownWhere([&within](QQuickItem *item) { return item->objectName() == within; });
            for (QQuickItem *holder : holders) {
                QList<QQuickItem *> pictures;
                collect(holder, [](QQuickItem *item) { return item->property("loaded").isValid() && item->property("tier").isValid(); },
                        &pictures);
                for (QQuickItem *picture : std::as_const(pictures))
                    loaded += picture->property("loaded").toBool() ? 1 : 0;
            }
            return loaded;
        };
        // Four of the five genres have an icon.
        QTRY_COMPARE_WITH_TIMEOUT(loadedPictures(QStringLiteral("wideGenreCard")), 4, kStep);
        QTRY_COMPARE_WITH_TIMEOUT(loadedPictures(QStringLiteral("home_wide_profile_button")), 1, kStep);
    }

    // The hero's play opens the title it shows; the back control returns.
    void heroOpensItsTitle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(shown("heroPlay") && navigatorSettled(), kStep);
        click(shown("heroPlay"));
        QTRY_VERIFY_WITH_TIMEOUT(route().startsWith(QStringLiteral("/detail/")), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("detailBack"), kStep);
        click(shown("detailBack"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);
    }

    // A genre opens its page; its back control, Escape and the mouse's back
    // button each return home.
    void genreOpensItsPageAndComesBack()
    {
        const auto openGenre = [this] {
            QTRY_VERIFY_WITH_TIMEOUT(shown("wideGenreCard") && navigatorSettled(), kStep);
            click(shown("wideGenreCard"));
            QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/genreDetail"), kStep);
            QTRY_VERIFY_WITH_TIMEOUT(shown("genreBack") && navigatorSettled(), kStep);
        };
        openGenre();
        click(shown("genreBack"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);
        openGenre();
        press(Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);
        openGenre();
        click(shown("genreBack"), Qt::BackButton);
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);
    }

    // A film's card: its page shows the tapped poster while the title loads
    // (the sandbox answers it late), then the title.
    void filmTitlePage()
    {
        const QString film = QStringLiteral("niloufar-glass-clocks");
        Sandbox::instance().control(QStringLiteral("POST"), QStringLiteral("catalogue/delay"),
                                    QJsonObject{{"slug", film}, {"ms", 1500}});
        QTRY_VERIFY_WITH_TIMEOUT(shown("home_wide_scroll_view"), kStep);
        QQuickItem *cardOfFilm = scrollTo(QStringLiteral("home_wide_scroll_view"), [this, &film] { return card(film); });
        QVERIFY(cardOfFilm);
        click(cardOfFilm);
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/detail/") + film, kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("loadingHero") || shown("loadingPoster"), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("playButton"), kStep);
        Sandbox::instance().control(QStringLiteral("POST"), QStringLiteral("catalogue/delay"), QJsonObject{{"slug", ""}});
    }

    // Play: the first frame; the subtitle chosen in the player's picker
    // shows its cue; the controls that come with the pointer go when it
    // rests; the player's back returns to the title page.
    void playFilm()
    {
        // The 70 s clip, whose one cue runs from 0.2 s to 4 s.
        Sandbox::instance().control(QStringLiteral("POST"), QStringLiteral("playback/options"), QJsonObject{{"clip", "long"}});
        click(shown("playButton"));
        QTRY_VERIFY_WITH_TIMEOUT(route().startsWith(QStringLiteral("/video/")), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("videoSurface") && shown("videoSurface")->property("framesDrawn").toInt() > 0, 30000);
        const QPoint middle(m_view->width() / 2, m_view->height() / 2);
        QTest::mouseMove(m_view.get(), middle);
        QTest::mouseMove(m_view.get(), middle + QPoint(12, 8));
        QTRY_VERIFY_WITH_TIMEOUT(shown("subtitle-picker"), 5000);
        click(shown("subtitle-picker"));
        const auto persianTrack = [this] {
            const QList<QQuickItem *> rows = shownWhere([](QQuickItem *item) {
                return item->objectName().startsWith(QLatin1String("quickPickerRow:track:"))
                       && item->property("label").toString() == QStringLiteral("فارسی");
            });
            return rows.isEmpty() ? nullptr : rows.last();
        };
        QTRY_VERIFY_WITH_TIMEOUT(persianTrack(), 5000);
        click(persianTrack());
        // Back to the clip's start, should choosing have taken it past the cue.
        QObject *engine = shown("videoSurface")->property("engine").value<QObject *>();
        QVERIFY(engine);
        press(Qt::Key_Left);
        QTRY_VERIFY_WITH_TIMEOUT(engine->property("position").toLongLong() < 1000, kStep);
        const auto cueShown = [this, engine] {
            const qint64 at = engine->property("position").toLongLong();
            const QQuickItem *overlay = shown("subtitleOverlay");
            return at >= 1000 && at <= 4000 && overlay
                   && overlay->property("cue").toString() == QStringLiteral("این کلیپ آزمایشی بلند است.");
        };
        QTRY_VERIFY_WITH_TIMEOUT(cueShown(), kStep);

        QTest::mouseMove(m_view.get(), middle);
        QTest::mouseMove(m_view.get(), middle + QPoint(12, 8));
        QTRY_VERIFY_WITH_TIMEOUT(shown("playerControls"), 5000);
        // Frames keep coming while the pointer rests; after 2 s the controls
        // go.
        const int frames = shown("videoSurface")->property("framesDrawn").toInt();
        QTRY_VERIFY_WITH_TIMEOUT(!shown("playerControls"), 6000);
        QVERIFY(shown("videoSurface")->property("framesDrawn").toInt() > frames);

        QTest::mouseMove(m_view.get(), middle);
        QTRY_VERIFY_WITH_TIMEOUT(shown("playerBack"), 5000);
        click(shown("playerBack"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/detail/niloufar-glass-clocks"), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("detailBack"), kStep);
        click(shown("detailBack"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);
        Sandbox::instance().control(QStringLiteral("POST"), QStringLiteral("playback/options"), QJsonObject{{"clip", QJsonValue()}});
    }

    // The series: its first episode plays; near its end the countdown
    // starts the second one.
    void seriesNextEpisodeByItsCountdown()
    {
        const QString series = QStringLiteral("sarvnaz-street-house");
        // The 70 s clip: a series' episode ends by the countdown only when
        // it lasts 15 s or more.
        Sandbox::instance().control(QStringLiteral("POST"), QStringLiteral("playback/options"), QJsonObject{{"clip", "long"}});
        QTRY_VERIFY_WITH_TIMEOUT(shown("home_wide_scroll_view"), kStep);
        QQuickItem *cardOfSeries = scrollTo(QStringLiteral("home_wide_scroll_view"), [this, &series] { return card(series); });
        QVERIFY(cardOfSeries);
        click(cardOfSeries);
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/detail/") + series, kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("seriesStartButton"), kStep);
        QQuickItem *first = scrollTo(QStringLiteral("detailPage"), [this] { return shown("episodeRow", "index", 0); });
        QVERIFY(first);
        click(first);
        QTRY_VERIFY_WITH_TIMEOUT(route().startsWith(QStringLiteral("/video/")), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("videoSurface") && shown("videoSurface")->property("framesDrawn").toInt() > 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(shown("playerEpisodeLine"), kStep);
        const QString firstLine = shown("playerEpisodeLine")->property("text").toString();

        // An episode's end counts once it has played 10 s; then the keys
        // seek towards its end.
        QObject *engine = shown("videoSurface")->property("engine").value<QObject *>();
        QVERIFY(engine);
        QTRY_VERIFY_WITH_TIMEOUT(engine->property("position").toLongLong() >= 11000, 30000);
        // Shift with the right arrow skips 30 s.
        press(Qt::Key_Right, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(engine->property("position").toLongLong() >= 35000, kStep);
        press(Qt::Key_Right, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(shown("endScreen"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!shown("endScreen"), 15000);
        QTest::mouseMove(m_view.get(), QPoint(m_view->width() / 2, m_view->height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(shown("playerEpisodeLine")
                                     && shown("playerEpisodeLine")->property("text").toString() != firstLine,
                                 kStep);
        Sandbox::instance().control(QStringLiteral("POST"), QStringLiteral("playback/options"), QJsonObject{{"clip", QJsonValue()}});
    }

    // The second episode played past 30 s, then back home: the first row,
    // continue-watching, offers the series by that episode.
    void backToHomeWhereTheSeriesContinues()
    {
        QObject *engine = shown("videoSurface")->property("engine").value<QObject *>();
        QVERIFY(engine);
        // Played, not skipped to: a skip past 30 s left just after it put
        // nothing in continue-watching.
        QTRY_VERIFY_WITH_TIMEOUT(engine->property("position").toLongLong() >= 31000, 60000);
        QTest::mouseMove(m_view.get(), QPoint(m_view->width() / 2, m_view->height() / 2 + 10));
        QTRY_VERIFY_WITH_TIMEOUT(shown("playerBack"), 5000);
        click(shown("playerBack"));
        QTRY_VERIFY_WITH_TIMEOUT(route().startsWith(QStringLiteral("/detail/")), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("detailBack"), kStep);
        click(shown("detailBack"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);

        const QString episode = QStringLiteral("اتاق بی‌پنجره");
        const auto continueCard = [this, &episode] {
            const QList<QQuickItem *> cards = shownWhere([&](QQuickItem *item) {
                return item->objectName().startsWith(QLatin1String("home_wide_continue_"))
                       && sameIgnoringZwnj(item->property("item").toMap().value(QStringLiteral("title")).toString(), episode);
            });
            return cards.isEmpty() ? nullptr : cards.last();
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown("home_wide_scroll_view"), kStep);
        // The episode's watch-history entry is written once its progress
        // report (at 30 s) is answered, and the home reads the history again
        // then: until that, the row still offers the first episode.
        const auto homeOffersTheEpisode = [&episode] {
            const HomePageController *home = ControllerRegistry::instance().find<HomePageController>();
            if (!home)
                return false;
            QVariantList history;
            for (const QVariantMap &row : home->historyRows())
                history.append(row);
            const QList<HomeItemData> cards = HomeContinueWatchingMapper::fromHistory(history);
            return !cards.isEmpty() && sameIgnoringZwnj(cards.first().title.value_or(QString()), episode);
        };
        QTRY_VERIFY_WITH_TIMEOUT(homeOffersTheEpisode(), kStep);
        // The row lies just under the hero: below a page that shows its top
        // (it loaded again), above one left scrolled into the rows.
        const bool atTop = shown("home_wide_profile_button") != nullptr;
        if (!scrollTo(QStringLiteral("home_wide_scroll_view"), continueCard, !atTop)) {
            QStringList offered;
            const QList<QQuickItem *> cards = shownWhere([](QQuickItem *item) {
                return item->objectName().startsWith(QLatin1String("home_wide_continue_")) && item->property("item").isValid();
            });
            for (const QQuickItem *item : cards)
                offered.append(item->property("item").toMap().value(QStringLiteral("title")).toString());
            QFAIL(qPrintable(QStringLiteral("continue-watching offers: ") + offered.join(QStringLiteral(" | "))));
        }
        QQuickItem *section = shown("home_wide_continue_section");
        QVERIFY(section);
        QCOMPARE(section->property("title").toString(), QStringLiteral("ادامه تماشا"));
        // Its row comes before every other row of the list.
        const QQuickItem *row = section->parentItem();
        QVERIFY(row && row->parentItem());
        const QList<QQuickItem *> rows = row->parentItem()->childItems();
        for (const QQuickItem *other : rows) {
            if (other != row && other->inherits("QQuickLoader") && other->isVisible() && other->height() > 0)
                QVERIFY2(other->y() > row->y(), "continue-watching is not the first row");
        }
    }

    // With the sandbox refusing connections a title the app has not opened
    // yet ends in the title page's error view, not its spinner; once the
    // sandbox is back, the same title opened again shows.
    void titleErrorViewAndItsRecovery()
    {
        const QString film = QStringLiteral("last-train-asemanabad");
        QFile pidFile(qEnvironmentVariable("LUNAVEO_SANDBOX_STATE") + QStringLiteral("/sandbox.pid"));
        QVERIFY2(pidFile.open(QIODevice::ReadOnly), qPrintable(pidFile.fileName()));
        const pid_t sandbox = pid_t(pidFile.readAll().trimmed().toLongLong());
        QVERIFY(sandbox > 0);
        const auto sandboxAnswers = [] {
            try {
                return Sandbox::instance().control(QStringLiteral("GET"), QStringLiteral("info")).isObject();
            } catch (const std::exception &) {
                return false;
            }
        };

        QTRY_VERIFY_WITH_TIMEOUT(shown("home_wide_scroll_view"), kStep);
        QQuickItem *cardOfFilm = scrollTo(QStringLiteral("home_wide_scroll_view"), [this, &film] { return card(film); });
        QVERIFY(cardOfFilm);
        QCOMPARE(::kill(sandbox, SIGUSR1), 0);
        m_refusing = sandbox;
        QTRY_VERIFY_WITH_TIMEOUT(!sandboxAnswers(), kStep);
        click(cardOfFilm);
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/detail/") + film, kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("detailErrorView"), 30000);
        QVERIFY(!shown("playButton"));
        QTRY_VERIFY_WITH_TIMEOUT(shown("detailBack"), kStep);
        click(shown("detailBack"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);

        QCOMPARE(::kill(sandbox, SIGUSR2), 0);
        m_refusing = 0;
        QTRY_VERIFY_WITH_TIMEOUT(sandboxAnswers(), kStep);
        cardOfFilm = scrollTo(QStringLiteral("home_wide_scroll_view"), [this, &film] { return card(film); });
        QVERIFY(cardOfFilm);
        click(cardOfFilm);
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/detail/") + film, kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("playButton"), kStep);
        QVERIFY(!shown("detailErrorView"));
        click(shown("detailBack"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);
    }

    // The classic home of the same account, as a build with the v2 switch
    // off shows it (after the outage above, on the base the app came back
    // to): its rows from the legacy script, a row's title opened and back,
    // and the gear of its header to the settings tab; then the v2 home again.
    void classicHomeAndItsSettings()
    {
        QTRY_VERIFY_WITH_TIMEOUT(navigatorSettled(), kStep);
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("false"));
        auto backToV2 = qScopeGuard([] {
            DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("true"));
            Router::instance().offAll(QStringLiteral("/home"));
        });
        QVERIFY(Router::instance().offAll(QStringLiteral("/home")));
        QTRY_VERIFY_WITH_TIMEOUT(shown("homeLegacyColumn") && shown("classicSettingsButton") && navigatorSettled(), kStep);
        QVERIFY(!shown("home_v2_side_nav"));

        // A grid row only the legacy layout has.
        const QString rowTitle = QStringLiteral("محبوب‌ترین‌ها");
        const auto cardOfTheRow = [this, &rowTitle]() -> QQuickItem * {
            const QList<QQuickItem *> cards = shownWhere([&rowTitle](QQuickItem *item) {
                if (item->objectName() != QLatin1String("movieCard"))
                    return false;
                for (QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
                    if (at->objectName() != QLatin1String("gridHomeView"))
                        continue;
                    QList<QQuickItem *> titles;
                    collect(at, [&rowTitle](QQuickItem *text) {
                        return text->inherits("QQuickText") && sameIgnoringZwnj(text->property("text").toString(), rowTitle);
                    }, &titles);
                    return !titles.isEmpty();
                }
                return false;
            });
            // Whole above the classic bar, which lies over the column's foot.
            const QQuickItem *bar = shown("HomeBottomNavigationBar");
            const qreal barTop = bar ? bar->mapToScene(QPointF(0, 0)).y() : m_view->height();
            for (QQuickItem *card : cards) {
                if (wholeInView(card) && card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).bottom() <= barTop)
                    return card;
            }
            return nullptr;
        };
        QQuickItem *card = scrollTo(QStringLiteral("homeLegacyColumn"), cardOfTheRow);
        QVERIFY(card);
        const QString tag = card->property("item").toMap().value(QStringLiteral("tag")).toString();
        QVERIFY(!tag.isEmpty());
        click(card);
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/detail/") + tag, kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("detailBack") && (shown("playButton") || shown("seriesStartButton")), kStep);
        click(shown("detailBack"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);

        QQuickItem *gear = scrollTo(QStringLiteral("homeLegacyColumn"), [this] { return shown("classicSettingsButton"); }, true);
        QVERIFY(gear);
        click(gear);
        QTRY_VERIFY_WITH_TIMEOUT(shown("settingsColumns"), kStep);
        backToV2.dismiss();
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("true"));
        QVERIFY(Router::instance().offAll(QStringLiteral("/home")));
        QTRY_VERIFY_WITH_TIMEOUT(shown("home_v2_side_nav") && shown("home_side_nav_item_home"), kStep);
        openSideNav(QStringLiteral("home"));
        QTRY_VERIFY_WITH_TIMEOUT(shown("home_wide_scroll_view"), kStep);
    }

    // --- Account, settings, support, news and links -------------------------

    // The account tab names the signed-in account, not an anonymous user.
    void accountTabShowsTheUser()
    {
        // The top bar scrolls with the home's rows.
        QTRY_VERIFY_WITH_TIMEOUT(shown("home_wide_scroll_view"), kStep);
        QQuickItem *profile = scrollTo(QStringLiteral("home_wide_scroll_view"),
                                       [this] { return wholeInView(shown("home_wide_profile_button")); }, true);
        QVERIFY(profile);
        click(profile);
        QTRY_VERIFY_WITH_TIMEOUT(shown("userAuth"), kStep);
        QTRY_COMPARE_WITH_TIMEOUT(shown("userAuth")->property("text").toString(),
                                  QStringLiteral("demo.viewer@orvanta.test"), kStep);
        QCOMPARE(shown("userName")->property("text").toString(), QStringLiteral("سارا"));
    }

    // At this width the support chat opens from the account tab's cards; its
    // back control returns to the tab.
    void supportChatFromTheAccountTab()
    {
        QQuickItem *support = scrollTo(QStringLiteral("pageLoader"), [this] { return shown("card_support"); });
        QVERIFY(support);
        click(support);
        QTRY_VERIFY_WITH_TIMEOUT(route().endsWith(QStringLiteral("SupportPage")), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("supportHeader") && shown("messageList"), kStep);
        click(shown("supportHeader")->findChild<QQuickItem *>(QStringLiteral("backButton")));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("userAuth"), kStep);
    }

    // The purchase card opens the plans; back returns to the account tab.
    void plansFromTheAccountTab()
    {
        // The tab may have kept its place or come back at its top.
        const auto card = [this] { return shown("card_purchase"); };
        QQuickItem *purchase = scrollTo(QStringLiteral("pageLoader"), card);
        if (!purchase)
            purchase = scrollTo(QStringLiteral("pageLoader"), card, true);
        QVERIFY(purchase);
        click(purchase);
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/plans"), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("desktopLayout"), kStep);
        QVERIFY(!shown("errorView"));
        backHome();
        QTRY_VERIFY_WITH_TIMEOUT(shown("userAuth"), kStep);
    }

    void downloadsTab()
    {
        openSideNav(QStringLiteral("downloads"));
        QTRY_VERIFY_WITH_TIMEOUT(shown("downloadsHeading"), kStep);
    }

    // The settings tab's device tile opens the television linking.
    void televisionLinkingFromSettings()
    {
        openSideNav(QStringLiteral("settings"));
        QTRY_VERIFY_WITH_TIMEOUT(shown("settingsTile", "tileId", QStringLiteral("device")), kStep);
        click(shown("settingsTile", "tileId", QStringLiteral("device")));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/add-device"), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(navigatorSettled(), kStep);
        backHome();
        QTRY_VERIFY_WITH_TIMEOUT(shown("homeSettingsScreen"), kStep);
    }

    // The notification preferences: a category switched off stays off once
    // its save is over (the switches wait for it); back returns to the
    // settings tab.
    void notificationPreferencesSaveASwitch()
    {
        QTRY_VERIFY_WITH_TIMEOUT(shown("settingsTile", "tileId", QStringLiteral("notifications")), kStep);
        click(shown("settingsTile", "tileId", QStringLiteral("notifications")));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/notification-preferences"), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("wideLayout") && shown("wideCategory_trending"), kStep);
        QQuickItem *toggle = shown("wideCategory_trending")->findChild<QQuickItem *>(QStringLiteral("toggle"));
        QVERIFY(toggle);
        QTRY_VERIFY_WITH_TIMEOUT(toggle->property("checked").toBool() && toggle->isEnabled(), kStep);
        click(toggle);
        QTRY_VERIFY_WITH_TIMEOUT(!toggle->property("checked").toBool() && toggle->isEnabled(), kStep);
        backHome();
        QTRY_VERIFY_WITH_TIMEOUT(shown("homeSettingsScreen"), kStep);
    }

    // The home's bell opens the news, empty on a fresh data folder; back
    // returns home.
    void newsFromTheBell()
    {
        openSideNav(QStringLiteral("home"));
        QTRY_VERIFY_WITH_TIMEOUT(shown("home_wide_scroll_view"), kStep);
        QQuickItem *bell = scrollTo(QStringLiteral("home_wide_scroll_view"),
                                    [this] { return wholeInView(shown("home_wide_notifications")); }, true);
        QVERIFY(bell);
        click(bell);
        QTRY_VERIFY_WITH_TIMEOUT(route().endsWith(QStringLiteral("NewsPage")), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("newsList") && !shown("newsLoading"), kStep);
        QCOMPARE(shown("newsList")->property("count").toInt(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(navigatorSettled(), kStep);
        press(Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);
    }

    // A link opened while the app runs starts the program again: that start
    // hands the link over and exits, and this one plays the title.
    void secondStartHandsOverItsLink()
    {
        const QString film = QStringLiteral("niloufar-glass-clocks");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess second;
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(QStringLiteral(LUNAVEO_APP_BINARY), {QStringLiteral("lunaveo://watch/") + film});
        QVERIFY2(second.waitForStarted(10000), qPrintable(second.errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/video/") + film, kStep);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, kStep);
        QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0, second.readAll().constData());
        QTRY_VERIFY_WITH_TIMEOUT(shown("videoSurface"), kStep);
        QTest::mouseMove(m_view.get(), QPoint(m_view->width() / 2, m_view->height() / 2));
        QTest::mouseMove(m_view.get(), QPoint(m_view->width() / 2 + 12, m_view->height() / 2 + 8));
        QTRY_VERIFY_WITH_TIMEOUT(shown("playerBack"), 5000);
        click(shown("playerBack"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);
    }

    // --- Browsing: categories, a play list, films and series, settings, the
    // classic home ---------------------------------------------------------

    // The categories of the side navigation: a genre opens in place, and the
    // back closes it on the same tab.
    void categoriesGenreOpensInPlace()
    {
        openSideNav(QStringLiteral("genres"));
        QTRY_VERIFY_WITH_TIMEOUT(shown("_GenreGridCard"), kStep);
        const auto inlineGenre = [this]() -> QQuickItem * {
            const QList<QQuickItem *> found = shownWhere([](QQuickItem *item) {
                return item->objectName().startsWith(QLatin1String("categories_inline_genre_"));
            });
            return found.isEmpty() ? nullptr : found.last();
        };
        click(shown("_GenreGridCard"));
        QTRY_VERIFY_WITH_TIMEOUT(inlineGenre(), kStep);
        QCOMPARE(route(), QStringLiteral("/home"));
        click(inlineGenre(), Qt::BackButton);
        QTRY_VERIFY_WITH_TIMEOUT(!inlineGenre() && shown("_GenreGridCard"), kStep);
        QCOMPARE(route(), QStringLiteral("/home"));
    }

    // A collection's "بیشتر" opens its play list, which pages through all
    // 45 titles as it is scrolled; its back returns to the tab.
    void collectionPlayListToItsEnd()
    {
        const auto moreOfAllTitles = [this]() -> QQuickItem * {
            const QList<QQuickItem *> found = shownWhere([](QQuickItem *item) {
                if (item->property("text").toString() != QStringLiteral("بیشتر"))
                    return false;
                for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem())
                    if (at->objectName() == QLatin1String("CategoriesV2CollectionRow"))
                        return sameIgnoringZwnj(at->property("title").toString(), QStringLiteral("همه عنوان‌ها"));
                return false;
            });
            return found.isEmpty() ? nullptr : found.last();
        };
        QQuickItem *more = scrollTo(QStringLiteral("categoriesScroll"), moreOfAllTitles);
        QVERIFY(more);
        click(more);
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/play_list"), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("_PlaylistPosterCard") && navigatorSettled(), kStep);
        const auto listController = [this]() -> QObject * {
            const QQuickItem *page = shown("PlayListScreen");
            return page ? page->property("controller").value<QObject *>() : nullptr;
        };
        const auto titlesLoaded = [&listController] {
            const QObject *controller = listController();
            const auto *items = controller ? qobject_cast<QAbstractItemModel *>(controller->property("items").value<QObject *>())
                                           : nullptr;
            return items ? items->rowCount() : -1;
        };
        // Scrolled until the list says it has no more.
        const auto allLoaded = [&]() -> QQuickItem * {
            const QObject *controller = listController();
            return controller && !controller->property("hasMore").toBool() ? shown("_PlaylistPosterCard") : nullptr;
        };
        const QString grid = QStringLiteral("playlist_grid_") + shown("PlayListScreen")->property("columns").toString();
        QVERIFY2(scrollTo(grid, allLoaded), qPrintable(QStringLiteral("titles loaded: %1").arg(titlesLoaded())));
        QCOMPARE(titlesLoaded(), 45);
        QTRY_VERIFY_WITH_TIMEOUT(shown("_CircleBackButton") && navigatorSettled(), kStep);
        click(shown("_CircleBackButton"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("CategoriesV2Content"), kStep);
    }

    // The films and series tab shows its sections; a section's "همه" opens
    // its play list, and back returns to the tab.
    void filmsAndSeriesSeeAll()
    {
        openSideNav(QStringLiteral("movies"));
        QTRY_VERIFY_WITH_TIMEOUT(shown("_CatalogPosterCard") && shown("catalogSeeAll"), kStep);
        click(shown("catalogSeeAll"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/play_list"), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("_PlaylistPosterCard") && shown("_CircleBackButton") && navigatorSettled(), kStep);
        click(shown("_CircleBackButton"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/home"), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("MovieSeriesPage"), kStep);
    }

    // The settings tab at the foot of the side navigation; the home item
    // leads back.
    void settingsTab()
    {
        openSideNav(QStringLiteral("settings"));
        QTRY_VERIFY_WITH_TIMEOUT(shown("settingsColumns"), kStep);
        openSideNav(QStringLiteral("home"));
        QTRY_VERIFY_WITH_TIMEOUT(shown("home_wide_scroll_view"), kStep);
    }

    // The title's "تماشای گروهی": the entry sheet creates a private room,
    // the guest-controls question is declined, and the lobby plays the film
    // in its inline player; a message sent shows in the chat; back leads to
    // the title page, then home.
    void watchPartyFromTheTitle()
    {
        openPartySheetOfTheFilm();
        if (QTest::currentTestFailed())
            return;
        QQuickItem *create = laidOut(QStringLiteral("createRoomButton"));
        QVERIFY(create);
        click(create);
        QQuickItem *noGuestControls = laidOut(QStringLiteral("guestControlsNo"));
        QVERIFY(noGuestControls);
        click(noGuestControls);
        QTRY_VERIFY_WITH_TIMEOUT(route().startsWith(QStringLiteral("/watch-party/lobby/")), kStep);

        // The host's start plays the film in the panel.
        QTRY_VERIFY_WITH_TIMEOUT(shown("videoSurface") && shown("videoSurface")->property("framesDrawn").toInt() > 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!shown("inlinePlayerWaiting") && !shown("inlinePlayerVeil"), kStep);

        const QString text = QStringLiteral("سلام، فیلم شروع شد");
        QTRY_VERIFY_WITH_TIMEOUT(shown("commBarField"), kStep);
        click(shown("commBarField"));
        type(text);
        press(Qt::Key_Return);
        const auto sentBubble = [this, &text] {
            const QList<QQuickItem *> bubbles = shownWhere([&text](QQuickItem *item) {
                return item->objectName() == QLatin1String("lobbyMessageBubble") && item->parentItem()
                       && item->parentItem()->property("bodyText").toString() == text
                       && item->parentItem()->property("isMine").toBool();
            });
            return !bubbles.isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(sentBubble(), kStep);

        leaveLobbyForHome();
    }

    // The join page from the title's entry sheet: the demo public room's
    // code, typed in lower case, joins it; the lobby replaces the page.
    void watchPartyJoinByCode()
    {
        openPartySheetOfTheFilm();
        if (QTest::currentTestFailed())
            return;
        QQuickItem *joinByCode = laidOut(QStringLiteral("joinByCodeTile"));
        QVERIFY(joinByCode);
        click(joinByCode);
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/watch-party/join"), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("codeField") && navigatorSettled(), kStep);
        click(shown("codeField"));
        type(QStringLiteral("mahtab"));
        click(shown("joinButton"));
        QTRY_COMPARE_WITH_TIMEOUT(route(), QStringLiteral("/watch-party/lobby/wp_6001"), kStep);
        QTRY_VERIFY_WITH_TIMEOUT(shown("lobbyCounts"), kStep);

        leaveLobbyForHome();
    }

    // The next start, as its own process on the same data folder, lands
    // signed in: on the PIN page of the locked profile used last. Its first
    // profile list is asked for once the client it needs is set up.
    void restartLandsSignedIn()
    {
        // Writes the last flush resumed may still be on their way.
        QTRY_VERIFY_WITH_TIMEOUT(KeyValueStore::instance().flushNow(), kStep);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LUNAVEO_LOG"), QStringLiteral("1"));
        environment.insert(QStringLiteral("LUNAVEO_APP_LINKS_SOCKET"), m_runtime.path() + QStringLiteral("/links-next"));
        QProcess app;
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(LUNAVEO_APP_BINARY), {});
        QVERIFY2(app.waitForStarted(10000), qPrintable(app.errorString()));

        const QString landed = QStringLiteral("/ProfilePinPage");
        QString output;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000 && app.state() == QProcess::Running && !output.contains(landed)) {
            app.waitForReadyRead(500);
            output += QString::fromUtf8(app.readAll());
        }
        // A moment more for the profile list of the start.
        app.waitForReadyRead(2000);
        output += QString::fromUtf8(app.readAll());
        app.kill();
        app.waitForFinished(10000);
        output += QString::fromUtf8(app.readAll());

        QStringList routes;
        for (const QString &line : output.split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("[Router]")))
                routes.append(line.trimmed());
        if (!routes.join(QLatin1Char('\n')).contains(landed))
            qWarning().noquote() << "the next start's log:\n" << output;
        QVERIFY2(routes.join(QLatin1Char('\n')).contains(landed), qPrintable(routes.join(QLatin1Char('\n'))));
        for (const QString &elsewhere : {QStringLiteral("/login_screen"), QStringLiteral("/onboard"),
                                         QStringLiteral("/SignInProfileScreen")})
            QVERIFY2(!routes.join(QLatin1Char('\n')).contains(elsewhere), qPrintable(routes.join(QLatin1Char('\n'))));
        QVERIFY2(!output.contains(QStringLiteral("profile list try 1 failed")), qPrintable(output));
    }

    void cleanupTestCase()
    {
        if (m_refusing > 0)
            ::kill(m_refusing, SIGUSR2);
        m_view.reset();
        m_host.reset();
    }
};

QTEST_MAIN(TestItRoad)
#include "tst_it_road.moc"
