#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "toolkit/service_registry.h"
#include "app/core/api/v2_session.h"
#include "toolkit/controller_registry.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/presentation/watch_party_overlay.h"
#include "app/features/feature_watch_party/sync/watch_party_sync_controller.h"
#include "app/features/feature_watch_party/reactions/watch_party_reaction_rules.h"
#include "app/features/feature_watch_party/reactions/watch_party_reaction_views.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_party_channel.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/player_test_doubles.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <memory>

namespace {
const QString kFire = QString::fromUtf8("\U0001F525");
const QString kHeart = QString::fromUtf8("\u2764\uFE0F");

// A window with a float host's stack filling it and a bar placed in it.
struct ReactionStage
{
    QQuickWindow window;
    QQuickItem *stack = nullptr;
    QQuickItem *bar = nullptr;
    std::unique_ptr<WatchPartyReactionFloatHostState> host;

    ReactionStage()
    {
        window.resize(1000, 800);
        stack = new QQuickItem(window.contentItem());
        stack->setSize(QSizeF(1000, 800));
        bar = new QQuickItem(stack);
        bar->setPosition(QPointF(300, 600));
        bar->setSize(QSizeF(6 * 42, 42));
        host = std::make_unique<WatchPartyReactionFloatHostState>();
        host->setStack(stack);
        host->componentComplete();
    }
    QPointF floatStart(int row) const
    {
        const QModelIndex index = host->index(row);
        return {host->data(index, WatchPartyReactionFloatHostState::StartXRole).toReal(),
                host->data(index, WatchPartyReactionFloatHostState::StartYRole).toReal()};
    }
};
// A fresh store and the app's services, signed in with profile "pf_me".
void signInAsMe()
{
    KeyValueStore::instance().resetForTest();
    KeyValueStore::instance().initInMemory();
    installCoreServices();
    DotEnv::instance().set(QStringLiteral("USE_LOCAL_API"), QStringLiteral("true"));
    runTask(locator().get<V2Session>().saveLogin(QStringLiteral("tok"), QStringLiteral("rt"), QStringLiteral("u1"),
                                                 QStringLiteral("dev"), QStringLiteral("pf_me")));
}

// `session`'s channel, joined to room "wp_1" as `profileId`.
FakePartyChannel &joinedChannel(WatchPartyController &session, const QString &profileId)
{
    session.socket().setChannelFactory(FakePartyChannel::factory());
    runTask(session.socket().joinRoom(QStringLiteral("wp_1"), profileId));
    return *FakePartyChannel::made().last();
}
} // namespace

// The reactions: their vocabulary, where they start and how they fly, and
// which received ones float.
class TestWatchPartyReactions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test starts with a registry of its own, which holds where the
    // reactions float.
    void init()
    {
        installRunState();
        locator().put<WatchPartyReactionStage>(std::make_shared<WatchPartyReactionStage>());
    }

    void vocabulary()
    {
        QStringList keys;
        QList<QList<uint>> codePoints;
        for (const WatchPartyReactionVisual &visual : watchPartyReactionVisuals()) {
            keys << visual.key;
            codePoints << visual.emoji.toUcs4();
        }
        QCOMPARE(keys, (QStringList{"heart", "laugh", "fire", "clap", "wow", "sad"}));
        QCOMPARE(codePoints, (QList<QList<uint>>{{0x2764, 0xFE0F}, {0x1F602}, {0x1F525}, {0x1F44F}, {0x1F62E}, {0x1F622}}));
        QCOMPARE(reactionKeyForEmoji(kFire), QStringLiteral("fire"));
        // Exact text only: the heart without its variation selector is no key.
        QCOMPARE(reactionKeyForEmoji(QString::fromUtf8("\u2764")), std::nullopt);
        QCOMPARE(reactionVisualForEmoji(QStringLiteral("x")).key, QStringLiteral("heart"));
    }

    void tapThrottle_data()
    {
        QTest::addColumn<qint64>("lastSentAt");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("ignored");
        QTest::newRow("nothing sent yet") << qint64(-1) << qint64(1000) << false;
        QTest::newRow("200 ms after") << qint64(1000) << qint64(1200) << true;
        QTest::newRow("300 ms after") << qint64(1000) << qint64(1300) << false;
    }
    void tapThrottle()
    {
        QFETCH(qint64, lastSentAt);
        QFETCH(qint64, now);
        const std::optional<qint64> last = lastSentAt < 0 ? std::nullopt : std::optional<qint64>(lastSentAt);
        QTEST(reactionTapIgnored(last, now), "ignored");
    }

    void flight_data()
    {
        QTest::addColumn<qreal>("t");
        QTest::addColumn<qreal>("eased");
        QTest::addColumn<qreal>("opacity");
        QTest::newRow("start") << 0.0 << 0.0 << 1.0;
        QTest::newRow("half way") << 0.5 << 0.5 << 1.0;
        QTest::newRow("gone from 0.9") << 0.9 << -1.0 << 0.0;
    }
    void flight()
    {
        QFETCH(qreal, t);
        QFETCH(qreal, eased);
        const QPointF start(200, 700);
        const qreal phase = reactionSwayPhase(start);
        QCOMPARE(reactionSwayPhase(start), phase);
        QVERIFY(phase >= 0 && phase < 2 * M_PI);
        const ReactionFlightFrame frame = reactionFlightFrame(t, start, 368, phase);
        QTEST(frame.opacity, "opacity");
        if (eased < 0)
            return;
        const qreal e = M_PI * t;
        QCOMPARE(frame.left, start.x() + std::sin(3.4 * e + phase) * 34 * (1 - 0.25 * eased) - 18);
        QCOMPARE(frame.top, start.y() + (368 - start.y()) * eased - 18);
        QCOMPARE(frame.scale, (0.82 + 0.28 * eased) * (1 + 0.07 * std::sin(4.2 * e + phase)));
        QCOMPARE(frame.rotation, 0.14 * std::sin(3.8 * e + phase));
    }

    // The player's bar: "fire" is the third cell of 42, so 105 from its left
    // edge at half its height; an unknown emoji starts from the bar's centre.
    void cellCentre()
    {
        ReactionStage stage;
        WatchPartyReactionBarAnchor::hold(WatchPartyReactionBarAnchor::overlayBarKey(), stage.bar);
        QCOMPARE(WatchPartyReactionBarAnchor::cellCentre(WatchPartyReactionBarAnchor::overlayBarKey(), kFire, false),
                 QPointF(300 + 105, 600 + 21));
        QCOMPARE(WatchPartyReactionBarAnchor::originFor(QStringLiteral("?")), QPointF(300 + 126, 600 + 21));
        WatchPartyReactionBarAnchor::release(WatchPartyReactionBarAnchor::overlayBarKey(), stage.bar);
        QCOMPARE(WatchPartyReactionBarAnchor::originFor(kFire), std::nullopt);
    }

    // A received reaction floats unless it is the member's own echo (by the
    // stored id or the id the channel joined with); with the lobby's bar
    // hidden it starts from the default origin.
    void remoteReactions()
    {
        FakeClock clock;
        signInAsMe();
        WatchPartyController controller(nullptr);
        FakePartyChannel &channel = joinedChannel(controller, QStringLiteral("pf_joined"));

        ReactionStage stage;
        WatchPartyReactionRemoteBridgeImpl bridge;
        bridge.attach(&controller);
        WatchPartyReactionBarAnchor::hold(WatchPartyReactionBarAnchor::lobbyBarKey(), stage.bar);
        stage.bar->setVisible(false);

        channel.deliver("reaction:send", QVariantMap{{"profile_id", "pf_me"}, {"emoji", kFire}});
        channel.deliver("reaction:send", QVariantMap{{"profile_id", "pf_joined"}, {"emoji", kFire}});
        QCOMPARE(stage.host->rowCount(), 0);

        channel.deliver("reaction:send", QVariantMap{{"profile_id", "pf_other"}, {"emoji", kFire}});
        QCOMPARE(stage.host->rowCount(), 1);
        QCOMPARE(stage.floatStart(0), QPointF(820, 688));

        // Shown again, the compact bar is where it starts; an emoji outside
        // the six flies as a heart from the bar's centre.
        stage.bar->setVisible(true);
        channel.deliver("reaction:send", QVariantMap{{"emoji", "x"}});
        QCOMPARE(stage.host->rowCount(), 2);
        QCOMPARE(stage.floatStart(1), QPointF(300 + 126, 600 + 21));
        MeetStyleReactionFloatState flying;
        flying.setEmoji(QStringLiteral("x"));
        QCOMPARE(flying.shownEmoji(), kHeart);

        bridge.detach();
        channel.deliver("reaction:send", QVariantMap{{"profile_id", "pf_other"}, {"emoji", kFire}});
        QCOMPARE(stage.host->rowCount(), 2);
        WatchPartyReactionBarAnchor::release(WatchPartyReactionBarAnchor::lobbyBarKey(), stage.bar);
    }

    // Two taps on the overlay's bar 200 ms apart float both emoji and send
    // the first only; the next after 300 ms goes out. A send the channel
    // cannot take is told by the snack, its float stays.
    void overlayTapsThrottled()
    {
        FakeClock clock;
        signInAsMe();
        ControllerRegistry::instance().clear();
        auto messages = putSeam<UserMessages>(std::make_shared<RecordedMessages>());
        WatchPartyController session(nullptr);
        FakePartyChannel &channel = joinedChannel(session, QStringLiteral("pf_me"));
        FakePlayerEngine engine;
        const WatchPartyModel party = WatchPartyModel::fromJson(QVariantMap{{"id", "wp_1"}, {"host_profile_id", "pf_host"}});
        ControllerRegistry::instance().put<WatchPartySyncController>(
            new WatchPartySyncController(party, &engine, &session.socket()), true);

        ReactionStage stage;
        WatchPartyOverlayBodyState body;
        body.sendReaction(stage.bar, kFire, QPointF(310, 610));
        clock.advance(200);
        body.sendReaction(stage.bar, kHeart, QPointF(320, 610));
        QCOMPARE(stage.host->rowCount(), 2);
        QCOMPARE(channel.sentEvents().count(QStringLiteral("reaction:send")), 1);
        clock.advance(300);
        body.sendReaction(stage.bar, kHeart, QPointF(320, 610));
        QCOMPARE(channel.sentEvents().count(QStringLiteral("reaction:send")), 2);
        QVERIFY(messages->shown.isEmpty());

        session.socket().disconnect();
        clock.advance(300);
        body.sendReaction(stage.bar, kFire, QPointF(310, 610));
        QTRY_COMPARE(messages->shown,
                     QStringList{QStringLiteral("تماشای گروهی: ارسال واکنش ناموفق بود. اتصال را بررسی کنید.")});
        QCOMPARE(stage.host->rowCount(), 4);
        ControllerRegistry::instance().clear();
    }

    // A tap's float: a zero origin (a button not laid out) starts at the
    // default origin; without a current host the one around the tap takes
    // it; the host set up last is current until it goes.
    void localFloats()
    {
        auto first = std::make_unique<ReactionStage>();
        WatchPartyReactionFloatHostState::floatFrom(first->bar, kHeart, QPointF());
        QCOMPARE(first->floatStart(0), QPointF(820, 688));
        first->host->remove(1);
        QCOMPARE(first->host->rowCount(), 0);

        auto second = std::make_unique<ReactionStage>();
        QCOMPARE(WatchPartyReactionFloatHostState::current(), second->host.get());
        second.reset();
        QCOMPARE(WatchPartyReactionFloatHostState::current(), nullptr);
        first->stack->setProperty("floatHostState", QVariant::fromValue<QObject *>(first->host.get()));
        WatchPartyReactionFloatHostState::floatFrom(first->bar, kHeart, QPointF(310, 610));
        QCOMPARE(first->host->rowCount(), 1);
        QCOMPARE(first->floatStart(0), QPointF(310, 610));
    }
};

QTEST_MAIN(TestWatchPartyReactions)
#include "tst_watch_party_reactions.moc"
