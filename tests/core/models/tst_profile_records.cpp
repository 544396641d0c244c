/*
 * Checks three ways to profile data: the JSON envelope of the service, the values kept in the
 * key-value store, and the list models that hand avatar pictures to the views. Envelope cases are
 * looked up by name in one fixture file, which holds the inputs and the expected output trees in
 * separate groups. The store is a single shared instance, prepared once in memory and cleared
 * before every slot and row, so each storage row starts from nothing.
 */
#include "app/core/models/profile_model.h"

#include "app/core/media/poster_image_tier.h"
#include "app/features/feature_profile/presentation/profile_list_models.h"

#include "app/core/utils/record_json.h"
#include "tests/support/record_test_support.h"
#include "tests/support/test_metatypes.h"
#include "platform/key_value_store.h"

#include <QJsonArray>
#include <QTest>

using namespace RecordTest;

namespace {
// Fetches an input from the "envelope" group. For round trips the same name must also exist in the
// "written" group, which holds the expected tree.
QVariantMap envelopeCase(const QString &name)
{
    return fixture(QStringLiteral("profile_records.json"), QStringLiteral("envelope"), name);
}
}

class TestProfileRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first init(), so the store is set up by the time it is
    // cleared.
    void initTestCase() { KeyValueStore::instance().initInMemory(); }
    // Qt Test calls init() before each row as well as each slot. Without it, a name written by one
    // fromStorage() row would still be there for "nothing stored".
    void init() { KeyValueStore::instance().clear(); }

    void envelopeRoundTrip_data()
    {
        // Each case is read, written back and compared with its expected
        // tree under "written" in the fixture file.
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "empty";
        QTest::newRow("empty list kept") << "success_empty_list";
        QTest::newRow("no data key") << "no_data";
        QTest::newRow("data null") << "data_null";
        QTest::newRow("legacy answer, five keys per item") << "legacy_answer";
    }

    void envelopeRoundTrip()
    {
        QFETCH(QString, name);
        const auto envelope = ProfileModel::fromJson(envelopeCase(name));
        // Both sides are compared as QJsonObject, so the order of keys in the fixture does not
        // matter, but a missing or additional key does.
        const QJsonObject expected =
            QJsonObject::fromVariantMap(fixture(QStringLiteral("profile_records.json"), QStringLiteral("written"), name));
        QCOMPARE(envelope.toJson(), expected);
        // Second pass: what was written is read and written again, and must give the same tree.
        QCOMPARE(ProfileModel::fromJson(reread(envelope.toJson())).toJson(), expected);
    }

    // A missing "data" key and a null both read as an absent list, while [] reads as a list that
    // is present and empty.
    void absentAndEmptyData()
    {
        QVERIFY(!ProfileModel::fromJson(envelopeCase(QStringLiteral("no_data"))).data);
        QVERIFY(!ProfileModel::fromJson(envelopeCase(QStringLiteral("data_null"))).data);
        const auto empty = ProfileModel::fromJson(envelopeCase(QStringLiteral("success_empty_list")));
        // QVERIFY leaves the slot when it fails, so the next line dereferences the optional only
        // if it holds a list.
        QVERIFY(empty.data);
        QVERIFY(empty.data->isEmpty());
    }

    void itemKeepsItsSource()
    {
        const auto envelope = ProfileModel::fromJson(envelopeCase(QStringLiteral("legacy_answer")));
        QCOMPARE(envelope.data->size(), 2);
        const ProfileModelData &first = envelope.data->at(0);
        QCOMPARE(first.lastName, std::optional<QString>(QStringLiteral("رضایی")));
        // raw keeps the source map of the item, from which values such as user_id 17 can still be
        // read.
        QCOMPARE(first.raw.value(QStringLiteral("user_id")), QVariant(qint64(17)));
        const ProfileModelData &second = envelope.data->at(1);
        QCOMPARE(second.fullName, std::optional<QString>(QStringLiteral("x")));
        // Fields that the item does not give stay absent instead of turning into empty text.
        QVERIFY(!second.userAuth && !second.pic && !second.signInMethod && !second.lastName);
        QCOMPARE(second.raw.value(QStringLiteral("extra")), QVariant(qint64(1)));
        // toJson() does not copy raw, so "extra" is lost once an item has been written and read
        // again.
        QVERIFY(!second.toJson().contains(QStringLiteral("extra")));
    }

    // The wrong types sit at different depths: the envelope's own keys, a list element, and a
    // field inside an element. Any of them makes the whole envelope fail; no item is skipped.
    void typeErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("data is an object") << "data_is_object";
        QTest::newRow("status is a number") << "status_is_number";
        QTest::newRow("element is text") << "element_is_text";
        QTest::newRow("full_name is a number") << "full_name_is_number";
    }

    void typeErrors()
    {
        QFETCH(QString, name);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, ProfileModel::fromJson(envelopeCase(name)));
    }

    // The first three columns are the stored values; an invalid QVariant means that the key is not
    // written at all. In the expected texts, QString() stands for an absent value.
    void fromStorage_data()
    {
        QTest::addColumn<QVariant>("userProfile");
        QTest::addColumn<QVariant>("fullName");
        QTest::addColumn<QVariant>("userAuth");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<QString>("expectedAuth");
        QTest::addColumn<bool>("hasPic");

        const QVariantMap stored{{"full_name", QStringLiteral("مریم")},
                                 {"user_auth", QStringLiteral("maryam@example.test")},
                                 {"last_name", QStringLiteral("احمدی")},
                                 {"pic", QStringLiteral("https://cdn.example.test/m.jpg")},
                                 {"sign_in_method", QStringLiteral("google")}};
        // The map under user_profile comes first, so the separately stored fullName, "ignored",
        // must not show up.
        QTest::newRow("stored record") << QVariant(stored) << QVariant(QStringLiteral("ignored")) << QVariant()
                                       << QStringLiteral("مریم") << QStringLiteral("maryam@example.test") << true;
        // The map has no account and none is stored beside it, so the account is absent.
        QTest::newRow("name-only map from the setup guard")
            << QVariant(QVariantMap{{"fullName", QStringLiteral("Sara")}, {"full_name", QStringLiteral("Sara")},
                                    {"name", QStringLiteral("Sara")}})
            << QVariant() << QVariant() << QStringLiteral("Sara") << QString() << false;
        QTest::newRow("name-only map, the account stored beside it")
            << QVariant(QVariantMap{{"full_name", QStringLiteral("Sara")}}) << QVariant()
            << QVariant(QStringLiteral("demo.viewer@orvanta.test")) << QStringLiteral("Sara")
            << QStringLiteral("demo.viewer@orvanta.test") << false;
        // An empty user_auth inside the map counts as missing, and the number stored under the
        // separate user_auth key takes its place.
        QTest::newRow("phone sign-in record, empty identity")
            << QVariant(QVariantMap{{"full_name", QStringLiteral("سارا")}, {"user_auth", QString()}}) << QVariant()
            << QVariant(QStringLiteral("09121234567")) << QStringLiteral("سارا") << QStringLiteral("09121234567")
            << false;
        // Text under user_profile is not parsed, even if it is valid JSON: the name is "Reza" from
        // fullName, not "text".
        QTest::newRow("no map: stored names") << QVariant(QStringLiteral("{\"full_name\":\"text\"}"))
                                              << QVariant(QStringLiteral("Reza")) << QVariant(QStringLiteral("0912"))
                                              << QStringLiteral("Reza") << QStringLiteral("0912") << false;
        // Without a map the name and account are present but empty, unlike the name-only map
        // above, which leaves the account absent.
        QTest::newRow("nothing stored") << QVariant() << QVariant() << QVariant() << QStringLiteral("")
                                        << QStringLiteral("") << false;
        // A number as full_name makes ProfileModel::fromJson() throw, but reading from storage
        // must not fail: it goes on with the name stored beside the map.
        QTest::newRow("damaged map falls back to the names")
            << QVariant(QVariantMap{{"full_name", 5}}) << QVariant(QStringLiteral("Reza")) << QVariant()
            << QStringLiteral("Reza") << QStringLiteral("") << false;
    }

    void fromStorage()
    {
        QFETCH(QVariant, userProfile);
        QFETCH(QVariant, fullName);
        QFETCH(QVariant, userAuth);
        QFETCH(QString, expectedName);
        QFETCH(QString, expectedAuth);
        QFETCH(bool, hasPic);
        KeyValueStore &store = KeyValueStore::instance();
        // Writing an invalid value would store something under the key, and the row would no
        // longer stand for a key that was never written.
        if (userProfile.isValid())
            store.write(QStringLiteral("user_profile"), userProfile);
        if (fullName.isValid())
            store.write(QStringLiteral("fullName"), fullName);
        if (userAuth.isValid())
            store.write(QStringLiteral("user_auth"), userAuth);

        const auto profile = ProfileModelData::fromStorage();
        // A null expectation means absent; an empty one the empty text.
        const auto expect = [](const QString &text) {
            return text.isNull() ? std::nullopt : std::optional<QString>(text);
        };
        QCOMPARE(profile.fullName, expect(expectedName));
        QCOMPARE(profile.userAuth, expect(expectedAuth));
        QCOMPARE(profile.pic.has_value(), hasPic);
    }

    // The service names avatar pictures by a path under the image base; the
    // views load the full address, and a profile without a picture keeps the
    // placeholder figure.
    void avatarPictures_data()
    {
        // The optional column keeps "no path" apart from "blank path"; both must end in an empty
        // address.
        QTest::addColumn<std::optional<QString>>("path");
        QTest::addColumn<QString>("expected");
        // The expected value comes from resolveImageUrl() itself, so this row proves that both
        // models use it, not which base address it adds.
        QTest::newRow("path under the image base")
            << std::optional<QString>(QStringLiteral("avatars/av_1.jpg")) << resolveImageUrl(QStringLiteral("avatars/av_1.jpg"));
        QTest::newRow("full address kept") << std::optional<QString>(QStringLiteral("https://img.test/a.jpg"))
                                           << QStringLiteral("https://img.test/a.jpg");
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  ")) << QString();
        QTest::newRow("none") << std::optional<QString>() << QString();
    }
    void avatarPictures()
    {
        QFETCH(std::optional<QString>, path);
        QFETCH(QString, expected);
        V2Profile profile;
        profile.id = QStringLiteral("pf_1");
        profile.avatarUrl = path;
        ProfileListModel profiles;
        profiles.setItems({profile});
        // The address is read through data() and a role, the same way a view gets it, so the check
        // covers the model and not just the stored item.
        QCOMPARE(profiles.data(profiles.index(0), ProfileListModel::AvatarUrlRole).toString(), expected);
        V2ProfileAvatar avatar;
        avatar.id = QStringLiteral("av_1");
        // This field has no absent state, so a missing path is passed on as a null text and must
        // give the same result as a blank one.
        avatar.imageUrl = path.value_or(QString());
        AvatarListModel avatars;
        avatars.setItems({avatar});
        QCOMPARE(avatars.data(avatars.index(0), AvatarListModel::ImageUrlRole).toString(), expected);
    }
};

QTEST_GUILESS_MAIN(TestProfileRecords)
#include "tst_profile_records.moc"
