/*
 * Plays the host side of the window and splash channels and checks how the app's calls behave:
 * frame requests reach the host, and removing the splash opens the first-frame gate even when the
 * host reports an error or is absent. Both handlers append to one list, so the order of calls
 * across the two channels can be compared.
 */
#include "app/core/services/host_window_channel.h"
#include "platform/named_channels.h"

#include <QSignalSpy>
#include <QtTest>

#include <QCoro/QCoroTask>

// The app's side of the host window: it never fails, and it releases the
// first frame exactly once whatever the host answers.
class TestHostWindowChannel : public QObject
{
    Q_OBJECT
private:
    QStringList m_calls;

    void serve(ChannelReply windowAnswer)
    {
        // windowAnswer is captured by value because the handler runs after serve() has returned.
        ChannelRegistry::instance().setHandler(HostChannels::window, [this, windowAnswer](const QString &method,
                                                                                          const QVariant &) {
            m_calls << QStringLiteral("window.") + method;
            return windowAnswer;
        });
        ChannelRegistry::instance().setHandler(HostChannels::splash, [this](const QString &method, const QVariant &) {
            m_calls << QStringLiteral("splash.") + method;
            return method == QLatin1String("remove") ? ChannelReply::ofValue() : ChannelReply::notImplemented();
        });
    }

private Q_SLOTS:
    void init()
    {
        m_calls.clear();
        // The registry and the gate are shared by the whole process, so handlers and the released
        // state from the previous test have to be undone here.
        ChannelRegistry::instance().removeHandler(HostChannels::window);
        ChannelRegistry::instance().removeHandler(HostChannels::splash);
        FirstFrameGate::instance().hold();
    }

    void removalReleasesOnceWhateverTheHostAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("empty") << int(ChannelReply::Kind::Value);
        QTest::newRow("not implemented") << int(ChannelReply::Kind::NotImplemented);
        QTest::newRow("error") << int(ChannelReply::Kind::Error);
    }
    void removalReleasesOnceWhateverTheHostAnswers()
    {
        QFETCH(int, answer);
        ChannelReply reply = ChannelReply::ofValue();
        reply.kind = ChannelReply::Kind(answer);
        serve(reply);
        QSignalSpy released(&FirstFrameGate::instance(), &FirstFrameGate::releasedChanged);

        QCoro::waitFor(removeNativeSplash());
        QVERIFY(FirstFrameGate::instance().released());
        QCOMPARE(m_calls, QStringList({"window.applyDesktopFrame", "splash.remove"}));

        // A second removal asks the host again, giving four calls in total, but the gate is
        // already open and signals no second release.
        QCoro::waitFor(removeNativeSplash());
        QCOMPARE(released.size(), 1);
        QCOMPARE(m_calls.size(), 4);
    }

    void withoutAHostTheAppStillShows()
    {
        QCoro::waitFor(applyMacOSDesktopFrame());
        // Applying the frame must leave the gate shut; removing the splash opens it, even with no
        // handler registered.
        QVERIFY(!FirstFrameGate::instance().released());
        QCoro::waitFor(removeNativeSplash());
        QVERIFY(FirstFrameGate::instance().released());
    }

    void everyFrameRequestReachesTheHost()
    {
        serve(ChannelReply::ofValue());
        for (int i = 0; i < 3; ++i)
            QCoro::waitFor(applyMacOSDesktopFrame());
        // Repeated requests are not merged: three calls in the app give three calls at the host.
        QCOMPARE(m_calls.size(), 3);
        QVERIFY(!FirstFrameGate::instance().released());
    }
};

QTEST_GUILESS_MAIN(TestHostWindowChannel)
#include "tst_host_window_channel.moc"
