/*
 * Exercises small shared value types: a success-or-failure result, a profile record and its
 * fallback, width thresholds, enums exposed to QML, and two request parameter records. Most checks
 * are tables, where a slot ending in _data fills the rows and Qt Test runs the slot of the same
 * name once per row. The key-value store and the service locator are process-wide, so init()
 * resets both before each run, and the fallback test then installs its session answer and stored
 * keys. The JSON checks compare complete output, so a renamed key or a changed default shows up
 * here.
 */
#include "app/core/models/fallback_session_profile.h"
#include "app/core/models/v2_profile.h"
#include "app/core/params/home_request_params.h"
#include "app/core/params/play_list_params.h"
#include "app/core/resources/alert_mode.h"
#include "app/core/resources/data_state.h"
#include "app/core/resources/page_status.h"
#include "app/core/resources/width_classes.h"
#include "platform/key_value_store.h"
#include "app/core/utils/utils.h"
#include "tests/support/record_fixtures.h"
#include "tests/support/record_test_support.h"
#include "tests/support/test_services.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

using RecordTest::object;

namespace {
// Session source whose answer is fixed at construction. It lets a table row choose the signed-in
// or signed-out branch of the fallback profile without a real sign-in.
class FixedSession : public SessionPresence
{
public:
    explicit FixedSession(bool present) : m_present(present) {}
    bool hasSession() const override { return m_present; }

private:
    bool m_present;
};
} // namespace

class TestSharedRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each table row as well as before plain tests, so rows cannot see
    // each other's stored keys.
    void init()
    {
        // Without the reset, the fullName "x" written by the "no profile id" row could still be
        // there for the "default name" row, which expects the built-in name.
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        locator().reset();
    }

    void dataStateCarriesOneVariant()
    {
        // The two returns build different types, so the lambda needs the spelled-out return type
        // to turn both into one DataState.
        const auto load = [](bool ok) -> DataState<QStringList> {
            if (!ok)
                return DataFailed(QStringLiteral("خطا"));
            return DataSuccess(QStringList{QStringLiteral("a")});
        };
        const DataState<QStringList> good = load(true);
        QVERIFY(good.isSuccess());
        QCOMPARE(good.value(), QStringList{QStringLiteral("a")});
        QVERIFY(!good.error());
        const DataState<QStringList> bad = load(false);
        QVERIFY(bad.isFailed());
        QVERIFY(!bad.data());
        QCOMPARE(bad.error(), std::optional<QString>(QStringLiteral("خطا")));
        // On a failed state value() throws, while data() is merely empty. Code that has not
        // checked the outcome should therefore ask data() or use match().
        QVERIFY_THROWS_EXCEPTION(DataStateAccessError, bad.value());
        // The success handler returns an empty string, so getting the error text back proves that
        // the failure handler ran.
        QCOMPARE(bad.match([](const QStringList &) { return QString(); }, [](const QString &e) { return e; }),
                 QStringLiteral("خطا"));
    }

    // Each expected profile is flattened to seven texts so that one comparison covers it. "-"
    // marks an absent optional, which differs from "", the value of a missing id.
    void profileFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("expected"); // id, name, type, maturity, locked, avatarId, avatarUrl
        const QString defName = QStringLiteral("پروفایل");
        // The number 7 becomes the text "7", and missing fields take their defaults instead of
        // failing the read.
        QTest::newRow("only a numeric id") << QByteArray("{\"id\": 7}")
                                           << QStringList{"7", defName, "adult", "adult", "false", "-", "-"};
        QTest::newRow("empty object") << QByteArray("{}") << QStringList{"", defName, "adult", "adult", "false", "-", "-"};
        QTest::newRow("nulls take defaults")
            << QByteArray("{\"id\": null, \"name\": null, \"type\": null, \"maturityLevel\": null, \"isLocked\": null, \"avatarId\": null}")
            << QStringList{"", defName, "adult", "adult", "false", "-", "-"};
        // Only a JSON boolean locks a profile; the text "true" leaves it unlocked.
        QTest::newRow("locked only by the boolean") << QByteArray("{\"id\": \"p1\", \"isLocked\": \"true\"}")
                                                    << QStringList{"p1", defName, "adult", "adult", "false", "-", "-"};
        QTest::newRow("locked") << QByteArray("{\"id\": \"p1\", \"isLocked\": true}")
                                << QStringList{"p1", defName, "adult", "adult", "true", "-", "-"};
        // The numeric avatarId 3 becomes "3", which is the key in the avatar table, so the URL is
        // filled from there.
        QTest::newRow("full kids profile with avatar")
            << QByteArray("{\"id\": \"p2\", \"name\": \"بچه‌ها\", \"type\": \"kids\", \"maturityLevel\": \"kids\", \"avatarId\": 3}")
            << QStringList{"p2", QStringLiteral("بچه‌ها"), "kids", "kids", "false", "3", "https://img.test/3.png"};
        // An unknown avatar keeps its id "9" and just has no URL.
        QTest::newRow("avatar not in the table") << QByteArray("{\"id\": \"p3\", \"avatarId\": \"9\"}")
                                                 << QStringList{"p3", defName, "adult", "adult", "false", "9", "-"};
        // Scalars are turned into text without checking them against known words: true in "type"
        // ends up as the type "true".
        QTest::newRow("values in text form") << QByteArray("{\"id\": 12.5, \"name\": 42, \"type\": true}")
                                             << QStringList{"12.5", "42", "true", "adult", "false", "-", "-"};
    }
    void profileFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, expected);
        // Keyed by the text form of the avatar id. The "extra" key shows that unknown keys do not
        // disturb the reading.
        const QHash<QString, V2ProfileAvatar> avatars{
            {QStringLiteral("3"), V2ProfileAvatar::fromJson(object("{\"id\": \"3\", \"name\": \"fox\", \"imageUrl\": \"https://img.test/3.png\", \"extra\": 1}"))}};
        const V2Profile p = V2Profile::fromJson(jsonObject(json), &avatars);
        const QStringList got{p.id, p.name, p.type, p.maturityLevel, p.isLocked ? "true" : "false",
                              p.avatarId.value_or("-"), p.avatarUrl.value_or("-")};
        QCOMPARE(got, expected);
        // Without an avatar table no URL is filled.
        QVERIFY(!V2Profile::fromJson(jsonObject(json)).avatarUrl);
    }

    void asLockedChangesOnlyTheLock()
    {
        const V2Profile p = V2Profile::fromJson(object("{\"id\": \"p1\", \"name\": \"n\", \"avatarId\": \"a\"}"));
        const V2Profile locked = p.asLocked();
        QVERIFY(locked.isLocked);
        // Undoing the lock on a copy and comparing with the original shows that no other compared
        // field moved. This works because p, read without "isLocked", starts unlocked.
        V2Profile unlockedAgain = locked;
        unlockedAgain.isLocked = false;
        QCOMPARE(unlockedAgain, p);
        // QString equality treats null and empty alike, so this accepts either form for a missing
        // image.
        QCOMPARE(V2ProfileAvatar::fromJson(QVariantMap()).imageUrl, QString());
    }

    // A profile needs both a session and a non-empty v2_profile_id. Its name comes from a stored
    // source that is not blank after trimming, or else from a numbered default.
    void fallbackSessionProfile_data()
    {
        QTest::addColumn<bool>("session");
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("name"); // "-" when no profile
        const QVariantMap id{{"v2_profile_id", "p9"}};
        // Takes the map by value and merges the profile id into that copy, so a row lists only the
        // keys it is about.
        const auto with = [&id](QVariantMap extra) {
            extra.insert(id);
            return extra;
        };
        QTest::newRow("no session") << false << id << "-";
        QTest::newRow("no profile id") << true << QVariantMap{{"fullName", "x"}} << "-";
        QTest::newRow("empty profile id") << true << QVariantMap{{"v2_profile_id", ""}} << "-";
        QTest::newRow("default name") << true << id << QStringLiteral("پروفایل ۱");
        QTest::newRow("stored full name, trimmed") << true << with({{"fullName", "  Sara  "}}) << "Sara";
        // "  " trims to nothing and counts as missing, so the pending name "Ali" is used.
        QTest::newRow("blank full name falls to the pending name")
            << true << with({{"fullName", "  "}, {"pending_sign_in_display_name", "Ali"}}) << "Ali";
        // With both spellings present, fullName wins over full_name.
        QTest::newRow("user profile map fullName")
            << true << with({{"user_profile", QVariantMap{{"fullName", "Reza"}, {"full_name", "R"}}}}) << "Reza";
        QTest::newRow("user profile map full_name")
            << true << with({{"user_profile", QVariantMap{{"full_name", " Mina "}}}}) << "Mina";
        // JSON held as text is not parsed; only a real map is searched for a name.
        QTest::newRow("user profile not a map")
            << true << with({{"user_profile", "{\"fullName\":\"x\"}"}}) << QStringLiteral("پروفایل ۱");
    }
    void fallbackSessionProfile()
    {
        QFETCH(bool, session);
        QFETCH(QVariantMap, stored);
        QFETCH(QString, name);
        putSeam<SessionPresence>(std::make_shared<FixedSession>(session));
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            KeyValueStore::instance().write(it.key(), it.value());
        // The leading :: is needed because inside the class the bare name means this slot, which
        // returns nothing.
        const std::optional<V2Profile> p = ::fallbackSessionProfile();
        QCOMPARE(p ? p->name : QStringLiteral("-"), name);
        if (p) {
            // These parts do not depend on the row: a fallback profile is an unlocked adult one
            // without an avatar.
            QCOMPARE(p->id, QStringLiteral("p9"));
            QCOMPARE(p->type, QStringLiteral("adult"));
            QCOMPARE(p->maturityLevel, QStringLiteral("adult"));
            QVERIFY(!p->isLocked);
            QVERIFY(!p->avatarId && !p->avatarUrl);
        }
    }

    // The two classifications share the limits 600 and 1024 but treat equality differently. At
    // exactly 600 the platform is still mobile while the device is already tablet; at 1024 they
    // are tablet and desktop.
    void widthClasses_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<PltformSize>("platform");
        QTest::addColumn<DeviceType>("device");
        QTest::newRow("599") << 599.0 << PltformSize::mobile << DeviceType::mobile;
        QTest::newRow("600") << 600.0 << PltformSize::mobile << DeviceType::tablet;
        // Half pixels show that the width is not truncated first: 600.5 cut to 600 would give a
        // mobile platform.
        QTest::newRow("600.5") << 600.5 << PltformSize::tablet << DeviceType::tablet;
        QTest::newRow("1023") << 1023.0 << PltformSize::tablet << DeviceType::tablet;
        QTest::newRow("1024") << 1024.0 << PltformSize::tablet << DeviceType::desktop;
        QTest::newRow("1024.5") << 1024.5 << PltformSize::desktop << DeviceType::desktop;
    }
    void widthClasses()
    {
        QFETCH(double, width);
        QFETCH(PltformSize, platform);
        QFETCH(DeviceType, device);
        QCOMPARE(pltformSizeOf(width), platform);
        QCOMPARE(deviceTypeOf(width), device);
    }

    void enumsReachQml()
    {
        QQmlEngine engine;
        // Lets the engine look for the Lunaveo module in the compiled-in resources; the import
        // below depends on it being found.
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Lunaveo\nQtObject {\n"
                          "  property int status: PageStatus.empty\n"
                          "  property int mode: AlertMode.warning\n"
                          "  property int kind: VideoTypeType.serial\n}\n",
                          QUrl());
        // create() hands ownership to the caller. Declared last, the object is destroyed before
        // its component and engine.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("status").toInt(), int(PageStatus::empty));
        QCOMPARE(object->property("mode").toInt(), int(AlertMode::warning));
        QCOMPARE(object->property("kind").toInt(), int(VideoTypeType::serial));
    }

    // Compares the literal text, so key order and escaping count too. videoType, collectionSlug
    // and offset are set on purpose: they must not appear in the output.
    void playListParamsJson()
    {
        PlayListParams params;
        params.version = QStringLiteral("1.0.0");
        params.playlistId = 15;
        params.playlistType = QStringLiteral("more_autogenerated");
        params.keyWord = QStringLiteral("اکشن \"نو\"");
        // The id list is itself JSON held in a string. It goes out as an escaped string, not as a
        // nested array.
        params.videoIds = QStringLiteral("[\"a\",\"b\"]");
        params.videoType = VideoTypeType::serial;
        params.collectionSlug = QStringLiteral("slug");
        params.offset = 40;
        params.amount = 20;
        QCOMPARE(params.toJson(),
                 QStringLiteral("{\"version\":\"1.0.0\",\"playlist_id\":15,\"playlist_type\":\"more_autogenerated\",\"amount\":20,\"keyWord\":\"اکشن \\\"نو\\\"\",\"video_ids\":\"[\\\"a\\\",\\\"b\\\"]\"}"));
        QVERIFY(QJsonDocument::fromJson(params.toJson().toUtf8()).isObject());
        // The wire word differs from the enum name here: serial is sent as "series". An untouched
        // PlayListParams gives "both".
        QCOMPARE(videoTypeTypeWireValue(VideoTypeType::serial), QStringLiteral("series"));
        QCOMPARE(videoTypeTypeWireValue(VideoTypeType::movie), QStringLiteral("movie"));
        QCOMPARE(videoTypeTypeWireValue(PlayListParams{}.videoType), QStringLiteral("both"));
    }

    void homeRequestParamsJson()
    {
        // The first argument is a null string and must go out as an empty user_tag, not be
        // dropped.
        const HomeRequestParams params{QString(), QStringLiteral("100"), QStringLiteral("10"), QStringLiteral("2"),
                                       QStringLiteral("0")};
        const QVariantMap json = params.toJson();
        QCOMPARE(json, (QVariantMap{{"user_tag", ""}, {"version", "100"}, {"amount", "10"}, {"page", "2"},
                                    {"support_area", true}, {"mature_allowed", "0"}}));
        // Pins the stored type, so neither the number 1 nor the text "true" would pass for the
        // flag.
        QCOMPARE(json.value("support_area").typeId(), int(QMetaType::Bool));
    }
};

QTEST_GUILESS_MAIN(TestSharedRecords)
#include "tst_shared_records.moc"
