/*
 * Checks how stored values, the clock and server answers decide whether a user is signed in, has a
 * profile and is premium. Tests write raw keys to a temporary store, pick the legacy or the V2
 * mode through USE_V2_API, run the service and compare both its answer and what it stored. A fake
 * clock fixes the present, and replaceable seams, a subscription answer and a login callback take
 * the place of the server. The mode has to be set inside each test that depends on it, because
 * init clears the environment.
 */
#include "app/core/api/v2_auth_service.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/user_info_service.h"
#include "app/core/services/user_session_service.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"
#include "toolkit/router.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QSignalSpy>
#include <QTest>
#include <QCoro/QCoroTask>

namespace {
// Keys are spelled out here and in write, so a changed key name in the services shows up as a
// failing test, as it would lose the values users already have.
QVariant stored(const char *key)
{
    return KeyValueStore::instance().read(QLatin1String(key));
}

void write(const char *key, const QVariant &value)
{
    KeyValueStore::instance().write(QLatin1String(key), value);
}

// Without a profile this gives the halfway state: a session exists, but the profile still has to
// be set up.
void signInV2(bool withProfile)
{
    write("logined", true);
    write("v2_session_present", true);
    if (withProfile)
        write("v2_profile_id", QStringLiteral("p-1"));
}

// The fixed present for all expiry checks: 1 January 2025 lies before it and 1 February 2025 after
// it.
const QDateTime now(QDate(2025, 1, 15), QTime(12, 0), Qt::UTC);

// Denies a session whatever the store says, to show that the seam has the last word.
class NoSession : public SessionPresence
{
public:
    bool hasSession() const override { return false; }
};

// Stands in for the profile set-up and only counts how often it is resumed.
class CountingResume : public ProfileSetupResume
{
public:
    int resumed = 0;
    QCoro::Task<bool> needsSetup() override { co_return true; }
    QCoro::Task<> resume() override
    {
        // QCoro tasks start running when called, so the count has gone up by the time the caller
        // gets the task back.
        ++resumed;
        co_return;
    }
};
}

class TestUserState : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    std::unique_ptr<FakeClock> m_clock;

    // Takes effect for later calls, so one test can switch modes halfway.
    void useV2(bool on) { DotEnv::instance().set(QStringLiteral("USE_V2_API"), on ? "true" : "false"); }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        m_clock = std::make_unique<FakeClock>(now);
        DotEnv::instance().clear();
        // Seams put in by an earlier test, such as NoSession, would otherwise still answer here;
        // cleanup does not remove them. The empty subscription answer below does the same for a
        // fake left by another test.
        locator().reset();
        setSubscriptionAnswer({});
        Router::instance().resetForTest();
    }

    void cleanup()
    {
        m_clock.reset();
        m_store.reset();
        DotEnv::instance().clear();
    }

    // The order of precedence: a free status decides first, then an expiry that can be read is
    // compared with the clock, and only without one does the stored flag count.
    void isPremiumPrecedence_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QVariant>("expiry");
        QTest::addColumn<QVariant>("flag");
        QTest::addColumn<bool>("premium");

        const QVariant future = QStringLiteral("2025-02-01T00:00:00.000");
        const QVariant past = QStringLiteral("2025-01-01T00:00:00.000");
        const QVariant none;
        QTest::newRow("free wins over expiry and flag") << QVariant("free") << future << QVariant(true) << false;
        QTest::newRow("free_user wins") << QVariant("free_user") << future << QVariant(true) << false;
        QTest::newRow("future expiry wins over flag") << QVariant("premium") << future << QVariant(false) << true;
        QTest::newRow("past expiry wins over flag") << QVariant("premium") << past << QVariant(true) << false;
        // 1738368000 seconds is 1 February 2025, 00:00 UTC, about two weeks after the fixed
        // present, so it counts as premium with neither status nor flag.
        QTest::newRow("expiry as epoch seconds") << none << QVariant(1738368000) << none << true;
        QTest::newRow("no expiry: flag") << QVariant("premium") << none << QVariant(true) << true;
        QTest::newRow("unreadable expiry: flag") << none << QVariant("someday") << QVariant(true) << true;
        // 1e300 is a number but far beyond any 64-bit integer, so it must be treated as unreadable
        // and not be converted.
        QTest::newRow("out-of-range expiry: flag") << none << QVariant(1e300) << QVariant(true) << true;
        // The flag has to be a real boolean: the text "true" is refused, although QVariant itself
        // would convert it.
        QTest::newRow("flag as text is not true") << QVariant("premium") << none << QVariant("true") << false;
        QTest::newRow("nothing stored") << none << none << none << false;
    }

    void isPremiumPrecedence()
    {
        QFETCH(QVariant, status);
        QFETCH(QVariant, expiry);
        QFETCH(QVariant, flag);
        QFETCH(bool, premium);
        // An invalid cell leaves the key out of the store altogether, which is a different case
        // from storing an empty value.
        if (status.isValid())
            write("user_status", status);
        if (expiry.isValid())
            write("time_out_premium", expiry);
        if (flag.isValid())
            write("is_premium", flag);
        QCOMPARE(UserInfoService::isPremium(), premium);
    }

    // The two modes look at different keys. "user_logined" is enough in legacy mode and worth
    // nothing in V2, where "logined" also needs a sign of a session, here a refresh token.
    void isLoggedInByMode()
    {
        write("user_logined", true);
        useV2(true);
        QVERIFY(!UserInfoService::isLoggedIn());
        useV2(false);
        QVERIFY(UserInfoService::isLoggedIn());

        useV2(true);
        write("logined", true);
        QVERIFY(!UserInfoService::isLoggedIn());
        write("v2_refresh_token", QStringLiteral("r"));
        QVERIFY(UserInfoService::isLoggedIn());
        // All stored values still say signed in, so only the replaced seam can turn the result to
        // false.
        putSeam<SessionPresence>(std::make_shared<NoSession>());
        QVERIFY(!UserInfoService::isLoggedIn());
    }

    // The counter is kept as text, and a missing or unreadable one counts as zero, is not taken
    // below it and is written back as "0".
    void decrementDownloadedItems_data()
    {
        QTest::addColumn<QVariant>("count");
        QTest::addColumn<bool>("premium");
        QTest::addColumn<QVariant>("after");
        QTest::newRow("counts down") << QVariant("3") << false << QVariant("2");
        QTest::newRow("stays at zero") << QVariant("0") << false << QVariant("0");
        QTest::newRow("absent is zero") << QVariant() << false << QVariant("0");
        QTest::newRow("unreadable is zero") << QVariant("many") << false << QVariant("0");
        QTest::newRow("premium untouched") << QVariant("3") << true << QVariant("3");
    }

    void decrementDownloadedItems()
    {
        QFETCH(QVariant, count);
        QFETCH(bool, premium);
        QFETCH(QVariant, after);
        if (count.isValid())
            write("downloaded_item", count);
        // With neither status nor expiry stored, this flag alone decides whether the user is
        // premium.
        write("is_premium", premium);
        runTask(UserInfoService::decrementDownloadedItems());
        QCOMPARE(stored("downloaded_item"), after);
    }

    void profileSessionCreatesMissingDeviceId()
    {
        useV2(true);
        // A made-up device id carries the clock's milliseconds.
        m_clock->setNow(QDateTime::fromMSecsSinceEpoch(1, Qt::UTC));
        signInV2(false);
        // The answer is false because the profile id is missing, yet the call has already created
        // the device id as a side effect. The clock stands at 1 ms, hence the "1" at its end.
        QVERIFY(!hasProfileSession());
        QCOMPARE(stored("v2_device_id"), QVariant(QStringLiteral("lunaveo-1")));

        write("v2_profile_id", QStringLiteral("p-1"));
        QVERIFY(hasProfileSession());

        // Without a session no device id is made.
        KeyValueStore::instance().remove(QStringLiteral("v2_device_id"));
        // The id was removed just before, so its absence below proves that a signed-out call did
        // not make a new one.
        write("logined", false);
        QVERIFY(!hasProfileSession());
        QVERIFY(!KeyValueStore::instance().contains(QStringLiteral("v2_device_id")));
    }

    void defaultDeviceIdUsesClock()
    {
        useV2(true);
        signInV2(true);
        // The call is needed before the next check, since the device id is created while looking
        // for a session.
        QVERIFY(hasProfileSession());
        QCOMPARE(stored("v2_device_id").toString(),
                 QStringLiteral("lunaveo-") + QString::number(now.toMSecsSinceEpoch()));
    }

    // Legacy mode has no separate profile: the login flag alone is enough, without any profile id.
    void legacyProfileSessionIsLogin()
    {
        useV2(false);
        QVERIFY(!hasProfileSession());
        write("logined", true);
        QVERIFY(hasProfileSession());
    }

    // The leading :: in the calls reaches the function under test; the plain name would find this
    // slot instead. Passing true returns at once without navigating, even though nobody is signed
    // in.
    void ensureSignedIn()
    {
        registerAppRoutes(Router::instance());
        QSignalSpy navigations(&Router::instance(), &Router::navigated);
        auto resume = putSeam<ProfileSetupResume>(std::make_shared<CountingResume>());
        // The reference stays valid because the local shared pointer keeps the object alive,
        // whatever happens to the locator.
        const int &resumed = resume->resumed;
        useV2(true);

        QVERIFY(::ensureSignedIn(true));
        QCOMPARE(navigations.count(), 0);

        // Nobody signed in: the sign-in page opens.
        QVERIFY(!::ensureSignedIn(false));
        QCOMPARE(navigations.count(), 1);
        // The second argument of the navigated signal is the route name.
        QCOMPARE(navigations.at(0).at(1).toString(), AppRoutes::loginScreen);

        // A session without a profile resumes the profile set-up instead.
        signInV2(false);
        QVERIFY(!::ensureSignedIn(false));
        QCOMPARE(resumed, 1);
        QCOMPARE(navigations.count(), 1);

        write("v2_profile_id", QStringLiteral("p-1"));
        QVERIFY(::ensureSignedIn(false));
        QCOMPARE(resumed, 1);
    }

    void storePremiumExpiry()
    {
        // The server's form with a blank is stored as ISO text with milliseconds, while the word
        // "null" removes the key instead of being stored.
        runTask(::storePremiumExpiry(QStringLiteral("2025-03-01 08:00:00")));
        QCOMPARE(stored("time_out_premium"), QVariant(QStringLiteral("2025-03-01T08:00:00.000")));
        runTask(::storePremiumExpiry(QStringLiteral("null")));
        QVERIFY(!KeyValueStore::instance().contains(QStringLiteral("time_out_premium")));
    }

    void refreshPremiumV2()
    {
        useV2(true);
        signInV2(true);
        // The lambda captures nothing, which matters for a coroutine: captures live in the closure
        // and could be gone when it resumes.
        setSubscriptionAnswer([]() -> QCoro::Task<QVariant> {
            co_return QVariantMap{{QStringLiteral("status"), QStringLiteral("active")},
                                  {QStringLiteral("expires_at"), QStringLiteral("2025-06-01T00:00:00Z")}};
        });
        UserSessionService session;
        QVERIFY(!session.premium());
        QSignalSpy changed(&session, &UserSessionService::premiumChanged);
        QVERIFY(runTask(session.refreshPremium()));
        QVERIFY(session.premium());
        // One refresh writes several keys but must report the change once.
        QCOMPARE(changed.count(), 1);
        // The server's word "active" is not stored as it is; it is translated to "premium", the
        // status that legacy mode uses too.
        QCOMPARE(stored("user_status"), QVariant(QStringLiteral("premium")));

        setSubscriptionAnswer([]() -> QCoro::Task<QVariant> {
            co_return QVariantMap{{QStringLiteral("status"), QStringLiteral("expired")}};
        });
        // The return value is the new premium state, so false here means "not premium any more"
        // and not merely a failed request.
        QVERIFY(!runTask(session.refreshPremium()));
        QVERIFY(!session.premium());
        QCOMPARE(stored("is_premium"), QVariant(false));
    }

    void refreshPremiumWithoutSession()
    {
        useV2(true);
        write("is_premium", true);
        UserSessionService session;
        // A new service takes its first value from the store, so the old flag counts until the
        // refresh finds no session and withdraws it.
        QVERIFY(session.premium());
        QVERIFY(!runTask(session.refreshPremium()));
        QVERIFY(!session.premium());
        QCOMPARE(stored("is_premium"), QVariant(false));
    }

    // Stricter than isPremium: the login answer must have the status "premium" and an expiry still
    // to come. Without an expiry the user is not premium, and there is no falling back to the
    // stored flag.
    void refreshPremiumLegacy_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<bool>("premium");
        QTest::newRow("premium until later") << true << "premium" << "2025-02-01T00:00:00.000" << true;
        QTest::newRow("premium but expired") << true << "premium" << "2025-01-01T00:00:00.000" << false;
        QTest::newRow("premium without expiry") << true << "premium" << "" << false;
        QTest::newRow("other status") << true << "free_user" << "2025-02-01T00:00:00.000" << false;
        QTest::newRow("login failed") << false << "" << "" << false;
    }

    void refreshPremiumLegacy()
    {
        QFETCH(bool, answers);
        QFETCH(QString, status);
        QFETCH(QString, expiry);
        QFETCH(bool, premium);
        useV2(false);
        write("user_tag", QStringLiteral("tag-1"));
        write("user_auth", QStringLiteral("09120000000"));
        // Starting as premium means the false rows show the state being taken away, also when the
        // login fails.
        write("is_premium", true);
        QStringList asked;
        // The lambda refers to test locals, all declared before the session, so they outlive the
        // service that may call it.
        UserSessionService session([&](UserLoginParams params) -> QCoro::Task<DataState<UserLoginModel>> {
            asked << params.userTag << params.userAuth << params.fullName << params.signInMethod;
            if (!answers)
                co_return DataFailed(QStringLiteral("خطا در ارتباط با سرور"));
            UserLoginModel user;
            // Differs from the tag that was sent, so the later check can tell that the answer's
            // tag replaced the stored one.
            user.userTag = QStringLiteral("tag-2");
            user.userStatus = status;
            user.fullName = QStringLiteral("نام کاربر");
            if (!expiry.isEmpty())
                user.timeOutPremium = expiry;
            user.downloadMax = QStringLiteral("4");
            co_return DataSuccess<UserLoginModel>{user};
        });
        QCOMPARE(runTask(session.refreshPremium()), premium);
        QCOMPARE(session.premium(), premium);
        QCOMPARE(stored("is_premium"), QVariant(premium));
        // Four entries also prove that login was called exactly once. Full name and sign-in method
        // are sent empty.
        QCOMPARE(asked, (QStringList{QStringLiteral("tag-1"), QStringLiteral("09120000000"), QString(), QString()}));
        if (answers) {
            QCOMPARE(stored("user_tag"), QVariant(QStringLiteral("tag-2")));
            QCOMPARE(stored("fullName"), QVariant(QStringLiteral("نام کاربر")));
            QCOMPARE(stored("download_max"), QVariant(QStringLiteral("4")));
            // An answer without an expiry must not leave an expiry key behind.
            QCOMPARE(KeyValueStore::instance().contains(QStringLiteral("time_out_premium")), !expiry.isEmpty());
        }
    }

    void refreshPremiumLegacyNeedsTagAndAuth()
    {
        useV2(false);
        // Only one of the two required values is stored, so the refresh must give up before making
        // any login call.
        write("user_tag", QStringLiteral("tag-1"));
        int calls = 0;
        UserSessionService session([&calls](UserLoginParams) -> QCoro::Task<DataState<UserLoginModel>> {
            ++calls;
            co_return DataFailed(QString());
        });
        QVERIFY(!runTask(session.refreshPremium()));
        QCOMPARE(calls, 0);
    }
};

// Only a core application is created, as these tests need no window system. The .moc include has
// to follow the class, which is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUserState)
#include "tst_user_state.moc"
