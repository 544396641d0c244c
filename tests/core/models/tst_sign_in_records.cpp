/*
 * Checks how sign-in answers are read from loosely typed JSON into records and written back, and
 * how a user record decides whether its premium plan is active. Larger inputs come by group and
 * case name from one fixture file, while single-field cases are written inline. Expected times
 * rest on a fixed clock and the Tehran time zone, both set once before the first test. The premium
 * tests also depend on the USE_V2_API flag and on baseline keys in the key-value store, so each
 * row sets the flag itself and the store is cleared between rows. In the tables a null QString
 * stands for an absent optional.
 */
#include "app/core/models/otp_model.h"
#include "app/core/models/request_device_model.h"
#include "app/core/models/user_login_model.h"

#include "platform/dotenv.h"
#include "app/core/utils/record_json.h"
#include "tests/support/record_test_support.h"
#include "platform/key_value_store.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace RecordTest;

namespace {
const QString kSignInFile = QStringLiteral("signin_records.json");
// These three helpers fix the file and the group, so a test names only its case.
QVariantMap userCase(const QString &name) { return fixture(kSignInFile, QStringLiteral("user"), name); }
QVariantMap otpCase(const QString &name) { return fixture(kSignInFile, QStringLiteral("otp"), name); }
QVariantMap deviceCase(const QString &name) { return fixture(kSignInFile, QStringLiteral("device"), name); }

// The full key set of a written user. Absent fields are written as null instead of being left out,
// so even an empty user produces all ten keys.
const QStringList kUserKeys{"user_tag", "user_status", "full_name", "time_out_premium", "download_max",
                            "user_auth", "pic", "access_token", "token_type", "expires_in"};

// Builds a premium user with a given expiry. Callers overwrite the status afterwards when their
// row needs another one.
UserLoginModel premiumUntil(const QString &expiry)
{
    UserLoginModel user;
    user.userStatus = QStringLiteral("premium");
    // Tests for null, not for empty: a null argument leaves the expiry absent, whereas an empty
    // text would be stored as a value.
    if (!expiry.isNull())
        user.timeOutPremium = expiry;
    return user;
}
}

// Owns the clock that the global Clock points to, so that pointer must not outlive this object.
class TestSignInRecords : public QObject
{
    Q_OBJECT

    FixedClock m_clock{kNowMs};

private Q_SLOTS:
    void initTestCase()
    {
        // Expiries are converted to local wall time, and the expected texts have the Tehran offset
        // of 03:30 built in. In another zone they would not match.
        useTehranTime();
        Clock::setInstance(&m_clock);
        KeyValueStore::instance().initInMemory();
    }
    void cleanupTestCase()
    {
        // Detach the clock before the test object, and m_clock with it, is destroyed.
        Clock::setInstance(nullptr);
        // The premium tests leave this flag set in shared state, so it is removed once at the end.
        DotEnv::instance().unset(QStringLiteral("USE_V2_API"));
    }
    // A baseline key written by one row would otherwise still be found by a later row that expects
    // none.
    void init() { KeyValueStore::instance().clear(); }

    void fullUser()
    {
        const auto user = UserLoginModel::fromJson(userCase(QStringLiteral("full")));
        QCOMPARE(user.userTag, std::optional<QString>(QStringLiteral("Ab12Cd34Ef56Gh78Ij90")));
        QCOMPARE(user.userStatus, std::optional<QString>(QStringLiteral("premium")));
        QCOMPARE(user.fullName, std::optional<QString>(QStringLiteral("مریم احمدی")));
        // 2024-07-01T00:00Z is 03:30 in Tehran (no summer time since 2022).
        QCOMPARE(user.timeOutPremium, std::optional<QString>(QStringLiteral("2024-07-01T03:30:00.000")));
        QCOMPARE(user.downloadMax, std::optional<QString>(QStringLiteral("5")));
        QCOMPARE(user.userAuth, std::optional<QString>(QStringLiteral("maryam@example.test")));
        QCOMPARE(user.tokenType, std::optional<QString>(QStringLiteral("Bearer")));
        QCOMPARE(user.expiresIn, std::optional<qint64>(3600));
        // Asks only whether a token is there, without comparing its text.
        QVERIFY(user.hasAccessToken());

        // Written back: the same ten keys, the expiry as stored, and a second
        // reading gives the same tree.
        const QJsonObject written = user.toJson();
        QCOMPARE(written.keys().size(), 10);
        QCOMPARE(written.value(QStringLiteral("time_out_premium")).toString(), QStringLiteral("2024-07-01T03:30:00.000"));
        // The two number-like fields go back in different forms: download_max as text, expires_in
        // as a number.
        QCOMPARE(written.value(QStringLiteral("download_max")), QJsonValue(QStringLiteral("5")));
        QCOMPARE(written.value(QStringLiteral("expires_in")), QJsonValue(3600));
        // The stored expiry has no zone suffix and must be read as local time. Taken for UTC,
        // 03:30 would move on to 07:00 and the two trees would differ.
        QCOMPARE(UserLoginModel::fromJson(reread(written)).toJson(), written);
    }

    void emptyUser_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty object") << "empty";
        QTest::newRow("every key null") << "nulls";
    }

    // A missing key and a null one must give the same record, so both rows share one expectation.
    void emptyUser()
    {
        QFETCH(QString, name);
        const auto user = UserLoginModel::fromJson(userCase(name));
        QVERIFY(!user.hasAccessToken());
        const QJsonObject written = user.toJson();
        QStringList keys = written.keys();
        QStringList expected = kUserKeys;
        // kUserKeys is not in alphabetical order, while QJsonObject returns its keys sorted;
        // sorting both makes the comparison independent of order.
        keys.sort();
        expected.sort();
        QCOMPARE(keys, expected);
        // QJsonObject gives an undefined value, not null, for a missing key, so isNull() also
        // fails when a key was not written.
        for (const QString &key : kUserKeys)
            QVERIFY2(written.value(key).isNull(), qPrintable(key));
    }

    // Covers the forms in which an expiry may arrive. A readable one becomes local time without a
    // zone suffix, and anything else leaves the field absent instead of throwing.
    void premiumExpiry_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // null: absent

        // 1700000000 seconds is 2023-11-14T22:13:20 in UTC; adding 03:30 gives 01:43:20 on the
        // next day.
        QTest::newRow("epoch seconds") << QByteArray(R"({"time_out_premium": 1700000000})") << "2023-11-15T01:43:20.000";
        // The same instant in milliseconds. The size of the number decides the unit.
        QTest::newRow("epoch milliseconds") << QByteArray(R"({"time_out_premium": 1700000000000})") << "2023-11-15T01:43:20.000";
        // The fraction is dropped, neither rounded up to second 21 nor kept as 700 milliseconds.
        QTest::newRow("seconds with a fraction") << QByteArray(R"({"time_out_premium": 1700000000.7})") << "2023-11-15T01:43:20.000";
        // One below 1000000000. Read as seconds it would be a date in 2001, but it is treated as
        // no expiry.
        QTest::newRow("too small for an epoch") << QByteArray(R"({"time_out_premium": 999999999})") << QString();
        // The texts "null" and "{}" are placeholders for a missing value and must not raise an
        // error.
        QTest::newRow("text null") << QByteArray(R"({"time_out_premium": "null"})") << QString();
        QTest::newRow("text braces") << QByteArray(R"({"time_out_premium": "{}"})") << QString();
        QTest::newRow("empty text") << QByteArray(R"({"time_out_premium": ""})") << QString();
        QTest::newRow("not a date") << QByteArray(R"({"time_out_premium": "soon"})") << QString();
        // No zone is given, so the time is kept as local and only the separator and the
        // milliseconds change.
        QTest::newRow("blank between date and time") << QByteArray(R"({"time_out_premium": "2024-01-01 10:00:00"})") << "2024-01-01T10:00:00.000";
        // The Z marks UTC, so midnight moves to 03:30.
        QTest::newRow("UTC text to local") << QByteArray(R"({"time_out_premium": "2024-01-15T00:00:00Z"})") << "2024-01-15T03:30:00.000";
        // In a map the expiry is taken from current_period_end; a map without it counts as having
        // none.
        QTest::newRow("subscription map") << QByteArray(R"({"time_out_premium": {"current_period_end": 1700000000}})") << "2023-11-15T01:43:20.000";
        QTest::newRow("map without expiry") << QByteArray(R"({"time_out_premium": {"plan": "gold"}})") << QString();
        QTest::newRow("flag") << QByteArray(R"({"time_out_premium": true})") << QString();
    }

    void premiumExpiry()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const auto user = UserLoginModel::fromJson(jsonObject(json));
        QCOMPARE(user.timeOutPremium, expected.isNull() ? std::nullopt : std::optional<QString>(expected));
    }

    // Unlike the strict fields, download_max accepts numbers, texts and flags and keeps them as
    // text: 2.5 becomes "2.5" and false becomes "false".
    void downloadMax_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << QByteArray(R"({"download_max": 3})") << "3";
        QTest::newRow("text") << QByteArray(R"({"download_max": "3"})") << "3";
        QTest::newRow("fraction") << QByteArray(R"({"download_max": 2.5})") << "2.5";
        QTest::newRow("flag") << QByteArray(R"({"download_max": false})") << "false";
        QTest::newRow("absent") << QByteArray("{}") << QString();
    }

    void downloadMax()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const auto user = UserLoginModel::fromJson(jsonObject(json));
        QCOMPARE(user.downloadMax, expected.isNull() ? std::nullopt : std::optional<QString>(expected));
    }

    // A wrong type in one of these fields rejects the whole user. expires_in must be a whole
    // number: a fraction throws here, while time_out_premium simply cuts it off.
    void userTypeErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("expires_in as text") << "expires_in_as_text";
        QTest::newRow("expires_in with a fraction") << "expires_in_fraction";
        QTest::newRow("user_tag as number") << "user_tag_as_number";
        QTest::newRow("pic as flag") << "pic_as_flag";
        QTest::newRow("full_name as list") << "full_name_as_list";
    }

    void userTypeErrors()
    {
        QFETCH(QString, name);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, UserLoginModel::fromJson(userCase(name)));
    }

    // The status must be exactly "premium" and the expiry later than now. Only when there is no
    // usable expiry does the v2 flag decide.
    void premiumActive_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expiry"); // null: absent
        QTest::addColumn<bool>("v2");
        QTest::addColumn<bool>("expected");
        // Now is 2024-03-01T12:00:00Z, 15:30 in Tehran.
        QTest::newRow("premium, future") << "premium" << "2024-03-02T00:00:00.000" << false << true;
        QTest::newRow("premium, past") << "premium" << "2024-02-01T00:00:00.000" << true << false;
        // Expiry equal to now already counts as expired.
        QTest::newRow("premium, expiry exactly now") << "premium" << "2024-03-01T15:30:00.000" << true << false;
        // 12:01 UTC is 15:31 in Tehran, one minute ahead of now. Taken for local time it would lie
        // more than three hours in the past.
        QTest::newRow("premium, UTC expiry in a minute") << "premium" << "2024-03-01T12:01:00Z" << false << true;
        // Without an expiry, v2 treats the plan as active and the legacy mode does not.
        QTest::newRow("premium, no expiry, v2") << "premium" << QString() << true << true;
        QTest::newRow("premium, no expiry, legacy") << "premium" << QString() << false << false;
        // Under v2 an unreadable expiry gives the same result as a missing one.
        QTest::newRow("premium, unreadable expiry, v2") << "premium" << "someday" << true << true;
        // The status is compared with its case, so this user is not premium despite the future
        // expiry.
        QTest::newRow("Premium in capitals") << "Premium" << "2024-03-02T00:00:00.000" << true << false;
        QTest::newRow("free with a future expiry") << "free" << "2024-03-02T00:00:00.000" << true << false;
    }

    void premiumActive()
    {
        QFETCH(QString, status);
        QFETCH(QString, expiry);
        QFETCH(bool, v2);
        // Written for both values, because a flag left by the previous row would otherwise decide
        // this one.
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), v2 ? QStringLiteral("true") : QStringLiteral("false"));
        UserLoginModel user = premiumUntil(expiry);
        user.userStatus = status;
        // QTEST compares with the named column of the current row, so "expected" needs no fetch.
        QTEST(user.isPremiumActive(), "expected");
    }

    // The baseline is an earlier plan state kept under two store keys. The answer is true when the
    // plan is active now and either the baseline flag was not a true boolean or the expiry has
    // moved beyond the baseline one. An invalid QVariant means the key is not written.
    void activatedSinceBaseline_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QVariant>("baselineActive");
        QTest::addColumn<QVariant>("baselineExpires");
        QTest::addColumn<bool>("expected");

        // One month after the fixed clock, so premium rows using it are active and the baseline
        // alone decides.
        const QString later = QStringLiteral("2024-04-01T00:00:00.000");
        QTest::newRow("plan not active") << "free" << later << QVariant(true) << QVariant() << false;
        QTest::newRow("no baseline flag") << "premium" << later << QVariant() << QVariant() << true;
        // The text "true" is not a boolean, so the baseline counts as inactive. The later baseline
        // expiry is then not held against the user.
        QTest::newRow("baseline flag as text") << "premium" << later << QVariant(QStringLiteral("true"))
                                               << QVariant(QStringLiteral("2024-05-01T00:00:00.000")) << true;
        QTest::newRow("baseline flag false") << "premium" << later << QVariant(false)
                                             << QVariant(QStringLiteral("2024-05-01T00:00:00.000")) << true;
        // April 1 lies after March 15, so the plan was extended. An equal or earlier date, as in
        // the next two rows, is no extension.
        QTest::newRow("extended past the baseline") << "premium" << later << QVariant(true)
                                                    << QVariant(QStringLiteral("2024-03-15T00:00:00.000")) << true;
        QTest::newRow("same expiry as the baseline") << "premium" << later << QVariant(true) << QVariant(later) << false;
        QTest::newRow("earlier than the baseline") << "premium" << later << QVariant(true)
                                                   << QVariant(QStringLiteral("2024-05-01T00:00:00.000")) << false;
        // With an active baseline but no date to compare, an extension cannot be shown, so the
        // answer is false.
        QTest::newRow("no baseline expiry") << "premium" << later << QVariant(true) << QVariant() << false;
        // A QVariant holding a null string is still valid, so this row does write the key, unlike
        // the row before.
        QTest::newRow("empty baseline expiry") << "premium" << later << QVariant(true) << QVariant(QString()) << false;
        QTest::newRow("unreadable baseline expiry") << "premium" << later << QVariant(true) << QVariant(QStringLiteral("x")) << false;
        // Active only because v2 accepts a missing expiry, but there is no date to set against the
        // baseline.
        QTest::newRow("active without an expiry") << "premium" << QString() << QVariant(true)
                                                  << QVariant(QStringLiteral("2024-03-15T00:00:00.000")) << false;
    }

    void activatedSinceBaseline()
    {
        QFETCH(QString, status);
        QFETCH(QString, expiry);
        QFETCH(QVariant, baselineActive);
        QFETCH(QVariant, baselineExpires);
        // v2 has to be on for the row without an expiry: in legacy mode that plan would be
        // inactive, and the row would stop before reaching the baseline comparison.
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("true"));
        KeyValueStore &store = KeyValueStore::instance();
        if (baselineActive.isValid())
            store.write(QStringLiteral("payment_baseline_premium_active"), baselineActive);
        if (baselineExpires.isValid())
            store.write(QStringLiteral("payment_baseline_premium_expires"), baselineExpires);
        UserLoginModel user = premiumUntil(expiry);
        user.userStatus = status;
        QTEST(user.isActivatedSincePaymentBaseline(), "expected");
    }

    void otp_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("sent") << "sent" << "success" << "OTP sent";
        QTest::newRow("error") << "error" << "error" << "خطا در ارسال کد";
        QTest::newRow("empty") << "empty" << QString() << QString();
    }

    void otp()
    {
        QFETCH(QString, name);
        QFETCH(QString, status);
        QFETCH(QString, message);
        const auto answer = OTPModel::fromJson(otpCase(name));
        QCOMPARE(answer.status, status.isNull() ? std::nullopt : std::optional<QString>(status));
        QCOMPARE(answer.message, message.isNull() ? std::nullopt : std::optional<QString>(message));
        const QJsonObject written = answer.toJson();
        // Both keys are written even for an empty answer.
        QCOMPARE(written.size(), 2);
        QCOMPARE(OTPModel::fromJson(reread(written)).toJson(), written);
    }

    // These two fields must be text. The device answer is more lenient and turns its outer status
    // and message into text.
    void otpTypeErrors()
    {
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, OTPModel::fromJson(otpCase(QStringLiteral("status_as_number"))));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, OTPModel::fromJson(otpCase(QStringLiteral("message_as_object"))));
    }

    void linkedDevice()
    {
        const QVariantMap source = deviceCase(QStringLiteral("linked"));
        const auto answer = RequestDeviceModel::fromJson(source);
        QCOMPARE(answer.status, std::optional<QString>(QStringLiteral("success")));
        // A failed QVERIFY leaves the slot, so the dereferences below are reached only when data
        // is present.
        QVERIFY(answer.data);
        QCOMPARE(answer.data->tokenId, std::optional<QString>(QStringLiteral("123456")));
        // This date keeps its text, blank included; it is not normalized like the user's premium
        // expiry.
        QCOMPARE(answer.data->dateExpired, std::optional<QString>(QStringLiteral("2024-03-02 12:00:00")));
        QVERIFY(answer.data->userData);
        QCOMPARE(answer.data->userData->downloadMax, std::optional<QString>(QStringLiteral("3")));
        QCOMPARE(answer.data->userData->expiresIn, std::optional<qint64>(60));

        // Written back and read again: the same tree; user_data carries all
        // ten keys of its record.
        const QJsonObject written = answer.toJson();
        QCOMPARE(RequestDeviceModel::fromJson(reread(written)).toJson(), written);
        // toObject() gives an empty object when a level is missing, so a lost user_data shows as
        // size 0 instead of a crash.
        const QJsonObject user = written.value(QStringLiteral("data")).toObject().value(QStringLiteral("user_data")).toObject();
        QCOMPARE(user.size(), 10);
        QCOMPARE(user.value(QStringLiteral("user_tag")).toString(), QStringLiteral("t1"));
    }

    // The writtenKeys column records what toJson() leaves out: "data" disappears when absent,
    // while "status" and "message" stay.
    void deviceAnswers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<bool>("hasUser");
        QTest::addColumn<QStringList>("writtenKeys");

        // Listed alphabetically because QJsonObject returns its keys in that order and the test
        // does not sort them.
        const QStringList outer{"message", "status"};
        const QStringList withData{"data", "message", "status"};
        QTest::newRow("v2 confirmation") << "v2_confirmed" << "success" << "ok" << true << false << withData;
        // A list in place of the data object is ignored, and the rest of the answer is still read.
        QTest::newRow("data is a list") << "data_is_list" << "success" << "ok" << false << false << outer;
        // Here the number 200 becomes "200" and the flag false becomes "false".
        QTest::newRow("status and message of other types") << "status_as_number" << "200" << "false" << false << false << outer;
        QTest::newRow("empty") << "empty" << QString() << QString() << false << false << outer;
        QTest::newRow("user_data null") << "user_data_null" << "success" << QString() << true << false << withData;
    }

    void deviceAnswers()
    {
        QFETCH(QString, name);
        QFETCH(QString, status);
        QFETCH(QString, message);
        QFETCH(bool, hasData);
        QFETCH(bool, hasUser);
        QFETCH(QStringList, writtenKeys);
        const auto answer = RequestDeviceModel::fromJson(deviceCase(name));
        QCOMPARE(answer.status, status.isNull() ? std::nullopt : std::optional<QString>(status));
        QCOMPARE(answer.message, message.isNull() ? std::nullopt : std::optional<QString>(message));
        QCOMPARE(answer.data.has_value(), hasData);
        // The hasData test comes first so that an absent data is not dereferenced.
        QCOMPARE(hasData && answer.data->userData.has_value(), hasUser);

        const QJsonObject written = answer.toJson();
        QCOMPARE(written.keys(), writtenKeys);
        if (hasData) {
            QStringList deviceKeys = written.value(QStringLiteral("data")).toObject().keys();
            // No row here has a user, so user_data must be left out, while the other four keys are
            // written whether or not they have a value.
            QCOMPARE(deviceKeys, (QStringList{"date_expired", "status", "token", "token_id"}));
        }
    }

    // Inside data the reading is strict. A user_data that is text throws, although a data that is
    // a list is just ignored, and an error in the nested user record rejects the whole answer.
    void deviceTypeErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("token as number") << "token_as_number";
        QTest::newRow("user_data as text") << "user_data_as_text";
        QTest::newRow("bad user inside") << "bad_user_inside";
    }

    void deviceTypeErrors()
    {
        QFETCH(QString, name);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, RequestDeviceModel::fromJson(deviceCase(name)));
    }
};

QTEST_GUILESS_MAIN(TestSignInRecords)
#include "tst_sign_in_records.moc"
