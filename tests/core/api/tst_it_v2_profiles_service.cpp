/*
 * Exercises the profile and television services against a sandbox account and compares four
 * things: the returned value, the error thrown, the requests that reached the server, and what
 * stays in the local store and session afterwards. Each test signs in anew; an odd answer is
 * scripted for one path before the call, and other paths keep the sandbox's normal behaviour.
 * thrownBy() turns an exception into short text, with an empty text for none, so success and
 * failure rows can share one test body. Several tests also read the server's own profile state, to
 * show that a change really took place.
 */
#include "app/core/api/v2_profiles_service.h"

#include "app/core/api/v2_session.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "tests/support/sandbox_session.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {
// Fetched from the registry on each use, so no test holds a reference across api.stop() and the
// next api.start().
V2ProfilesService &profiles() { return locator().get<V2ProfilesService>(); }
V2TvService &tv() { return locator().get<V2TvService>(); }
V2Session &session() { return locator().get<V2Session>(); }

// Keeps the list's order, so a comparison of ids checks the order of the profiles as well.
QStringList idsOf(const QList<V2Profile> &list)
{
    QStringList ids;
    for (const V2Profile &profile : list)
        ids << profile.id;
    return ids;
}

// A scripted JSON answer written as text, so numbers keep their form (3.0).
QJsonObject rawJson(const QString &path, const QString &text, int status = 200)
{
    // The content type is given by hand because the answer is handed over as plain text rather
    // than as a JSON value.
    return QJsonObject{{"path", path},
                       {"status", status},
                       {"body", text},
                       {"headers", QJsonObject{{"Content-Type", "application/json"}}}};
}
} // namespace

// The profile and television services against the sandbox's demo account:
// pf_1001 (adult), pf_1002 (locked, PIN 4826), pf_1003 (kids); plan limit 3.
class TestItV2ProfilesService : public QObject
{
    Q_OBJECT

    SandboxApi api;

    // Reads the server's record, not what the service returned. An unknown id gives an empty
    // object, whose "isLocked" reads as false, so a check for "not locked" means something only
    // when the profile is known to exist.
    QJsonObject profileState(const QString &id) const
    {
        const QJsonArray list = api.sandbox().control("GET", "profiles/state").toObject().value("profiles").toArray();
        for (const QJsonValue &entry : list) {
            if (entry.toObject().value("id").toString() == id)
                return entry.toObject();
        }
        return {};
    }

private Q_SLOTS:
    // If this fails, Qt Test runs none of the tests, and the sandbox's own error is the one
    // message shown.
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    // Runs before each test and each data row, so PINs, deletions and used codes from one row do
    // not reach the next.
    void init()
    {
        api.start();
        api.signIn();
    }
    void cleanup() { api.stop(); }

    // The avatar catalogue is asked only when no map is given; a failing
    // one leaves the list without avatar pictures.
    void listingAndAvatars_data()
    {
        // The first column is a mode, not data: "none" and "fail" pass an empty map, "given"
        // passes one with av_1 in it.
        QTest::addColumn<QString>("avatars");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("firstAvatarUrl");
        QTest::newRow("empty map") << "none" << QStringList{"GET /api/profiles/avatars", "GET /api/profiles"}
                                   << "avatars/av_1.jpg";
        QTest::newRow("map given") << "given" << QStringList{"GET /api/profiles"} << "given.jpg";
        QTest::newRow("avatars fail") << "fail" << QStringList{"GET /api/profiles/avatars", "GET /api/profiles"}
                                      << "";
    }
    void listingAndAvatars()
    {
        QFETCH(QString, avatars);
        QFETCH(QStringList, requests);
        QFETCH(QString, firstAvatarUrl);
        QHash<QString, V2ProfileAvatar> map;
        if (avatars == QLatin1String("given"))
            map.insert("av_1", V2ProfileAvatar{"av_1", "ماه", "given.jpg"});
        // The status 500 applies to the catalogue alone; the profile list itself is still answered
        // normally.
        if (avatars == QLatin1String("fail"))
            api.sandbox().setAnswer({{"path", "/api/profiles/avatars"}, {"status", 500}, {"json", QJsonObject{}}});

        const QList<V2Profile> list = runTask(profiles().fetchProfiles(map));
        QCOMPARE(idsOf(list), QStringList({"pf_1001", "pf_1002", "pf_1003"}));
        // An absent address reads as an empty string here, which is what the "avatars fail" row
        // expects, while the avatar id checked next must survive the failure.
        QCOMPARE(list.at(0).avatarUrl.value_or(QString()), firstAvatarUrl);
        QCOMPARE(list.at(0).avatarId, std::optional<QString>("av_1"));
        QVERIFY(list.at(1).isLocked);
        QCOMPARE(list.at(2).maturityLevel, QStringLiteral("kids"));
        // An exact, ordered comparison: the catalogue comes before the list, and a given map must
        // cause no catalogue request.
        QCOMPARE(api.apiRequests(), requests);
    }

    // What a "/profiles" answer of another shape gives.
    void listShapes_data()
    {
        QTest::addColumn<QString>("body");
        // The outcome is either "type" for a type error, "0 profiles" for an empty list, or the
        // profiles written as id, name, type, maturity level and lock, joined by semicolons.
        QTest::addColumn<QString>("outcome");
        // An empty body counts as no profiles, not as an error. In the next row an object is an
        // error even though it holds a list, because the list must be the top-level value.
        QTest::newRow("no body") << "" << "0 profiles";
        QTest::newRow("an object") << "{\"profiles\": []}" << "type";
        // The first entry shows the defaults: the number 7 becomes the text "7", a missing name
        // becomes پروفایل, and type and level become adult. Its "true" is text, so the profile is
        // not locked; the second entry has a real boolean and is.
        QTest::newRow("defaults and text lock")
            << "[{\"id\": 7, \"isLocked\": \"true\"}, {\"id\": \"p2\", \"isLocked\": true, \"name\": \"آوا\"}]"
            << "7 پروفایل adult adult false; p2 آوا adult adult true";
    }
    void listShapes()
    {
        QFETCH(QString, body);
        QFETCH(QString, outcome);
        api.sandbox().setAnswer(rawJson("/api/profiles", body));
        QList<V2Profile> list;
        // A map is given, so only "/profiles" is asked.
        const QHash<QString, V2ProfileAvatar> given{{"x", V2ProfileAvatar{}}};
        // The lambda captures nothing and gets its data as parameters, which a coroutine copies
        // into its frame. Captures would stay in the closure object and dangle if the task
        // outlived it. The result goes out through a pointer because thrownBy() returns just the
        // error text.
        const QString thrown = thrownBy([](QHash<QString, V2ProfileAvatar> map, QList<V2Profile> *out) -> QCoro::Task<> {
            *out = co_await locator().get<V2ProfilesService>().fetchProfiles(map);
        }(given, &list));
        if (outcome == QLatin1String("type")) {
            // The prefix is enough, since the rest of the text describes the particular mismatch.
            QVERIFY2(thrown.startsWith(QLatin1String("type: ")), qPrintable(thrown));
            return;
        }
        QCOMPARE(thrown, QString());
        // An empty list needs its own branch, because joining no descriptions gives an empty text
        // and not "0 profiles".
        if (list.isEmpty()) {
            QCOMPARE(outcome, QStringLiteral("0 profiles"));
            return;
        }
        QStringList described;
        for (const V2Profile &p : list)
            described << QStringLiteral("%1 %2 %3 %4 %5").arg(p.id, p.name, p.type, p.maturityLevel,
                                                             p.isLocked ? "true" : "false");
        QCOMPARE(described.join(QStringLiteral("; ")), outcome);
    }

    // Whatever cannot be read as a number of profiles falls back to 1, so the user can still have
    // one profile. The rows separate that fallback from values that are really read.
    void maxProfiles_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expected");
        // Status 0 means no scripted answer, so the 3 comes from the sandbox's own plan.
        QTest::newRow("the plan's limit") << "" << 0 << 3;
        // A limit written as 3.0 is still the whole number 3, while the text "4" below is not
        // accepted as a number and gives 1.
        QTest::newRow("written as a real") << "{\"plan\": {\"maxProfiles\": 3.0}}" << 200 << 3;
        QTest::newRow("plan as text") << "{\"plan\": \"family\"}" << 200 << 1;
        QTest::newRow("no plan") << "{\"plan\": null}" << 200 << 1;
        QTest::newRow("limit as text") << "{\"plan\": {\"maxProfiles\": \"4\"}}" << 200 << 1;
        QTest::newRow("a list") << "[{\"plan\": {\"maxProfiles\": 5}}]" << 200 << 1;
        // A failed request gives the fallback too instead of throwing, so callers need no error
        // handling for the limit.
        QTest::newRow("request fails") << "{\"message\": \"x\"}" << 503 << 1;
        QTest::newRow("wrapped in data") << "{\"data\": {\"status\": \"active\", \"plan\": {\"maxProfiles\": 4}}}"
                                         << 200 << 4;
        // The wrapper is looked at before the outer object, so the result is 2 and not 9.
        QTest::newRow("wrapped in subscription")
            << "{\"subscription\": {\"plan\": {\"maxProfiles\": 2}}, \"plan\": {\"maxProfiles\": 9}}" << 200 << 2;
        // A wrapper counts only if it holds a plan. Here "data" has none, so the outer plan is
        // read and gives 5.
        QTest::newRow("wrapper without a plan") << "{\"data\": {\"status\": \"active\"}, \"plan\": {\"maxProfiles\": 5}}"
                                                << 200 << 5;
    }
    void maxProfiles()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(int, expected);
        if (status)
            api.sandbox().setAnswer(rawJson("/api/subscription", body, status));
        QCOMPARE(runTask(profiles().fetchMaxProfiles()), expected);
    }

    // A lock with a four-digit PIN sets the PIN at once; any other PIN
    // leaves the new profile open and sends none.
    void createProfile_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("locked");
        // The rows differ in one condition at a time: four digits with the lock on sets a PIN,
        // five digits do not, and four digits with the lock off do not either.
        QTest::newRow("lock, 4 digits") << true << "1357" << true;
        QTest::newRow("lock, 5 digits") << true << "13579" << false;
        QTest::newRow("no lock") << false << "1357" << false;
    }
    void createProfile()
    {
        QFETCH(bool, lock);
        QFETCH(QString, pin);
        QFETCH(bool, locked);
        runTask(profiles().deleteProfile("pf_1003")); // the plan allows three

        // The spaces around the name must be gone both from the request and from the returned
        // profile.
        const V2Profile created = runTask(profiles().createProfile("  یاس  ", "kids", QStringLiteral("av_4"), lock, pin));
        QCOMPARE(created.id, QStringLiteral("pf_2001"));
        QCOMPARE(created.name, QStringLiteral("یاس"));
        QCOMPARE(created.isLocked, locked);
        QVERIFY(!created.avatarUrl);

        // Matches this exact path, so the earlier deletion, which went to /api/profiles/pf_1003,
        // is not counted.
        const QJsonObject body = jsonBodyOf(api.onlyRequest("/api/profiles"));
        // The create request carries neither the lock nor the PIN, and the maturity level follows
        // the type. Locking is a second request, sent once the new id is known.
        QCOMPARE(body, QJsonObject({{"name", "یاس"}, {"type", "kids"}, {"maturityLevel", "kids"}, {"avatarId", "av_4"}}));
        const QJsonArray setPin = api.requests("/api/profiles/pf_2001/set-pin");
        QCOMPARE(setPin.size(), locked ? 1 : 0);
        if (locked)
            QCOMPARE(jsonBodyOf(setPin.at(0).toObject()), QJsonObject({{"pin", pin}}));
        // Asks the server as well, because the returned profile could claim a lock that was not
        // set.
        QCOMPARE(profileState("pf_2001").value("isLocked").toBool(), locked);
    }

    // With no avatar given, the field is left out of the body rather than sent as null. The name
    // is trimmed, and the maturity level is sent along with the type.
    void updateProfile()
    {
        const V2Profile updated = runTask(profiles().updateProfile("pf_1001", " نیلا جان ", "adult", std::nullopt));
        QCOMPARE(updated.name, QStringLiteral("نیلا جان"));
        const QJsonObject request = api.onlyRequest("/api/profiles/pf_1001");
        QCOMPARE(request.value("method").toString(), QStringLiteral("PATCH"));
        QCOMPARE(jsonBodyOf(request), QJsonObject({{"name", "نیلا جان"}, {"type", "adult"}, {"maturityLevel", "adult"}}));
    }

    // Deleting the selected profile unselects it and forgets its PIN token;
    // deleting another leaves both.
    void deleteProfile_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("selectedAfter");
        QTest::addColumn<bool>("pinKept");
        QTest::newRow("the selected one") << "pf_1002" << "" << false;
        QTest::newRow("another one") << "pf_1003" << "pf_1002" << true;
    }
    void deleteProfile()
    {
        QFETCH(QString, deleted);
        QFETCH(QString, selectedAfter);
        QFETCH(bool, pinKept);
        // A correct PIN both selects pf_1002 and stores its token, which sets up the two things
        // that a deletion may or may not take away.
        QVERIFY(runTask(profiles().verifyPin("pf_1002", "4826")).has_value());
        QCOMPARE(localStoreAsText(StoredKeys::v2ProfileId), QStringLiteral("pf_1002"));

        runTask(profiles().deleteProfile(deleted));
        QCOMPARE(api.onlyRequest("/api/profiles/" + deleted).value("method").toString(), QStringLiteral("DELETE"));
        // An unselected profile reads as empty text, which is why the first row expects an empty
        // string.
        QCOMPARE(localStoreAsText(StoredKeys::v2ProfileId), selectedAfter);
        QCOMPARE(session().profilePinToken().has_value(), pinKept);
        // Forgotten in the credential store too, not only in memory.
        runTask(session().resetMemory());
        // Loads again after the memory was cleared, so a token left behind in the credential store
        // would reappear here and fail the first row.
        runTask(session().ensureLoaded());
        QCOMPARE(session().profilePinToken().has_value(), pinKept);
    }

    void verifyPin_data()
    {
        QTest::addColumn<QString>("pin");
        // An empty text leaves the sandbox's own check in place; otherwise it is the body sent
        // back with status 200.
        QTest::addColumn<QString>("scripted");
        QTest::addColumn<bool>("token");
        QTest::addColumn<QString>("thrown");
        QTest::newRow("right PIN") << "4826" << "" << true << "";
        QTest::newRow("wrong PIN") << "1111" << "" << false << "http 403 PIN_INVALID";
        // The request succeeds but the token is empty, so the result is absent and nothing is
        // thrown. An answer that is not an object, in the next row, is treated the same way.
        QTest::newRow("empty token") << "4826" << "{\"pin_token\": \"\", \"pin_verified_until\": \"2030-01-01T00:00:00Z\"}"
                                     << false << "";
        QTest::newRow("not an object") << "4826" << "[\"pin_x\"]" << false << "";
    }
    void verifyPin()
    {
        QFETCH(QString, pin);
        QFETCH(QString, scripted);
        QFETCH(bool, token);
        QFETCH(QString, thrown);
        if (!scripted.isEmpty())
            api.sandbox().setAnswer(rawJson("/api/profiles/pf_1002/verify-pin", scripted));
        std::optional<QString> answered;
        // When the call throws, the pointer is not written and answered stays empty, so the checks
        // below hold for the wrong PIN as well.
        QCOMPARE(thrownBy([](QString pin, std::optional<QString> *out) -> QCoro::Task<> {
                     *out = co_await locator().get<V2ProfilesService>().verifyPin("pf_1002", pin);
                 }(pin, &answered)),
                 thrown);
        QCOMPARE(answered.has_value(), token);
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/profiles/pf_1002/verify-pin")), QJsonObject({{"pin", pin}}));
        // Only a token selects the profile and is kept for the requests.
        QCOMPARE(localStoreAsText(StoredKeys::v2ProfileId), token ? QStringLiteral("pf_1002") : QStringLiteral("pf_1001"));
        // Covers both outcomes: the session holds the same token that was returned, or none when
        // none was returned.
        QCOMPARE(session().profilePinToken(), answered);
        if (token)
            QVERIFY(session().hasValidProfilePin("pf_1002"));
    }

    void setAndRemovePin()
    {
        // pf_1001 starts without a lock, so the lock seen on the next line comes from this call.
        runTask(profiles().setPin("pf_1001", "2468"));
        QVERIFY(profileState("pf_1001").value("isLocked").toBool());
        // A wrong PIN must be refused and reported to the caller. The right one after it shows
        // that the refusal did not block a further try.
        QCOMPARE(thrownBy(profiles().removePin("pf_1001", "0000")), QStringLiteral("http 403 PIN_INVALID"));
        runTask(profiles().removePin("pf_1001", "2468"));
        QVERIFY(!profileState("pf_1001").value("isLocked").toBool());
        // The refused attempt was logged at index 0, so index 1 is the accepted one.
        QCOMPARE(jsonBodyOf(api.requests("/api/profiles/pf_1001/remove-pin").at(1).toObject()),
                 QJsonObject({{"pin", "2468"}}));
    }

    // An id is one path segment: encoded, and refused when empty, "." or "..".
    void idsStayOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("thrown");
        QTest::addColumn<QString>("target");
        // The slash goes out as %2F, so the server looks for a profile with that odd name and
        // answers 404. Unencoded, the same id would address the set-pin path of pf_1001.
        QTest::newRow("slash") << "pf_1001/set-pin" << "http 404 PROFILE_NOT_FOUND" << "/api/profiles/pf_1001%2Fset-pin";
        QTest::newRow("query") << "pf_1001?x=1" << "http 404 PROFILE_NOT_FOUND" << "/api/profiles/pf_1001%3Fx%3D1";
        // Encoding does not help here, since dots stay as they are and ".." would climb out of the
        // profiles path. It is therefore refused before sending.
        QTest::newRow("dot dot") << ".." << "unsafe path" << "";
        // An empty id would leave the request pointing at the collection instead of one profile.
        QTest::newRow("empty") << "" << "unsafe path" << "";
    }
    void idsStayOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, thrown);
        QFETCH(QString, target);
        QCOMPARE(thrownBy(profiles().updateProfile(id, "x", "adult", std::nullopt)), thrown);
        QCOMPARE(thrownBy(profiles().deleteProfile(id)), thrown);
        QCOMPARE(thrownBy(profiles().verifyPin(id, "4826")), thrown);
        // An empty target marks the refused ids, for which none of the three calls may send
        // anything.
        if (target.isEmpty()) {
            QVERIFY2(api.apiRequests().isEmpty(), qPrintable(api.apiRequests().join(", ")));
        } else {
            // One request for each of the three calls, so a 404 is not retried. The first is the
            // update, whose target is compared in its encoded form.
            QCOMPARE(api.sandbox().requests(0).size(), 3);
            QCOMPARE(api.sandbox().requests(0).at(0).toObject().value("target").toString(), target);
        }
    }

    // Checks how the plain profile list is reshaped for the account page: the name goes to
    // fullName and the avatar picture to pic, while the account id and sign-in method are the same
    // kind of data for the whole account. Status, message and last name stay unset.
    void accountPageEnvelope()
    {
        const ProfileModel model = runTask(profiles().fetchProfileModel());
        QVERIFY(!model.status && !model.message);
        QCOMPARE(model.data->size(), 3);
        const ProfileModelData first = model.data->at(0);
        QCOMPARE(first.fullName, std::optional<QString>("نیلا"));
        QCOMPARE(first.userAuth, std::optional<QString>("usr_demo_1001"));
        QCOMPARE(first.pic, std::optional<QString>("avatars/av_1.jpg"));
        QCOMPARE(first.signInMethod, std::optional<QString>("phone_number"));
        QVERIFY(!first.lastName);
        // QJsonObject returns its keys sorted, so this list must be in alphabetical order whatever
        // order the server used.
        QCOMPARE(first.raw.keys(), QStringList({"avatarId", "avatarUrl", "id", "isLocked", "maturityLevel", "name", "type"}));
        QCOMPARE(model.data->at(1).raw.value("isLocked").toBool(), true);
    }

    // The name counts as a default one regardless of outer spaces, letter case, a missing gap in
    // the English form, or the script of the digit. Only number 1 counts: the same word with ۲
    // does not.
    void defaultProfileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isDefault");
        QTest::newRow("english") << "  Profile 1 " << true;
        QTest::newRow("english joined") << "PROFILE1" << true;
        QTest::newRow("persian digit") << "پروفایل ۱" << true;
        QTest::newRow("latin digit") << "پروفایل 1" << true;
        QTest::newRow("second profile") << "پروفایل ۲" << false;
        QTest::newRow("own name") << "نیلا" << false;
    }
    void defaultProfileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, isDefault);
        QCOMPARE(V2ProfilesService::isDefaultProfileName(name), isDefault);
    }

    // The code's state decides the answer; the device id goes as stored, and
    // only a missing one is made.
    void confirmTvCode_data()
    {
        QTest::addColumn<QString>("code");
        // A QVariant because three cases must stay apart: a stored id, a stored empty text, and no
        // stored value at all.
        QTest::addColumn<QVariant>("storedDevice");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sentDevice");
        const QString invalid = QStringLiteral("کد نامعتبر است یا قبلاً استفاده شده");
        QTest::newRow("confirmed") << "381904" << QVariant("dev-1") << "success" << "دستگاه ثبت شد" << "dev-1";
        QTest::newRow("expired") << "562017" << QVariant("dev-1") << "error"
                                 << "کد منقضی شده است. روی تلویزیون کد جدید بگیرید." << "dev-1";
        // A code not yet approved gives the same message as a used one; just the expired code has
        // a text of its own.
        QTest::newRow("pending") << "740255" << QVariant("dev-1") << "error" << invalid << "dev-1";
        QTest::newRow("stored empty device id") << "381904" << QVariant("") << "success" << "دستگاه ثبت شد" << "";
        // "tv-" is not the full expected id but a marker that tells the test to match a pattern.
        QTest::newRow("no device id") << "381904" << QVariant() << "success" << "دستگاه ثبت شد" << "tv-";
    }
    void confirmTvCode()
    {
        QFETCH(QString, code);
        QFETCH(QVariant, storedDevice);
        QFETCH(QString, status);
        QFETCH(QString, message);
        QFETCH(QString, sentDevice);
        // An invalid QVariant means the key is removed, whereas an empty string is a valid value
        // and is written.
        if (storedDevice.isValid())
            runTask(localStoreWrite(StoredKeys::v2DeviceId, storedDevice));
        else
            runTask(localStoreRemove(StoredKeys::v2DeviceId));

        // Expired and pending codes do not throw: they come back as a model with status "error"
        // and no data, so the page can show the message directly.
        const RequestDeviceModel answer = runTask(tv().confirmTvCode(code));
        QCOMPARE(answer.status, std::optional<QString>(status));
        QCOMPARE(answer.message, std::optional<QString>(message));
        QCOMPARE(answer.data.has_value(), status == QLatin1String("success"));
        if (answer.data)
            QCOMPARE(answer.data->status, std::optional<QString>("confirmed"));

        const QJsonObject body = jsonBodyOf(api.onlyRequest("/api/tv/auth/confirm"));
        QCOMPARE(body.value("code").toString(), code);
        QCOMPARE(body.value("platform").toString(), QStringLiteral("ios"));
        const QString device = body.value("device_id").toString();
        if (sentDevice == QLatin1String("tv-")) {
            // A newly made id cannot be known in advance, so its form is checked. The store must
            // then hold the same id that was sent, so later confirmations use it again.
            QVERIFY2(QRegularExpression("^tv-[0-9]{13}$").match(device).hasMatch(), qPrintable(device));
            QCOMPARE(localStoreAsText(StoredKeys::v2DeviceId), device);
        } else {
            QCOMPARE(device, sentDevice);
            // A missing key would also read as an empty string, so the row with the empty device
            // id needs this to prove that the field was sent.
            QVERIFY(body.contains("device_id"));
        }
    }

    // A used code is an ordinary error answer with a message, but a code the server does not know
    // throws a 404. Callers have to handle both.
    void usedTvCodeIsInvalid()
    {
        runTask(tv().confirmTvCode("381904"));
        const RequestDeviceModel again = runTask(tv().confirmTvCode("381904"));
        QCOMPARE(again.status, std::optional<QString>("error"));
        QCOMPARE(again.message, std::optional<QString>("کد نامعتبر است یا قبلاً استفاده شده"));
        QCOMPARE(thrownBy(tv().confirmTvCode("000000")), QStringLiteral("http 404 TV_CODE_NOT_FOUND"));
    }

    // The sign-in is checked before anything is sent, so the request list stays empty and the
    // error is a state error, not an HTTP one.
    void tvNeedsASignIn()
    {
        runTask(session().clear());
        QCOMPARE(thrownBy(tv().confirmTvCode("381904")), QStringLiteral("state: ") + V2TvService::signedOutMessage());
        // The escape is a zero-width non-joiner, invisible in an editor. Written out here, it
        // catches the message losing it or getting a normal space instead.
        QVERIFY(V2TvService::signedOutMessage().contains(QStringLiteral("یک\u200cبار")));
        QVERIFY(api.apiRequests().isEmpty());
    }
};

// No window system is needed to run these tests. The moc file must be included after the class,
// because its Q_OBJECT class has no header of its own.
QTEST_GUILESS_MAIN(TestItV2ProfilesService)
#include "tst_it_v2_profiles_service.moc"
