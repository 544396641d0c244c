/*
 * Checks that one profile use case gives the same envelope type from both server generations. Each
 * slot chooses the generation, seeds or scripts the sandbox, runs getProfile() and reads either
 * the records or the failure text. The requests are checked too, since v2 must leave the legacy
 * script alone. The legacy slot goes on to the first-login seam, which loads the same seeded
 * profile and applies its settings.
 */
#include "app/core/services/local_store.h"
#include "app/core/services/seams_session.h"
#include "app/core/services/mature_content_preferences_service.h"
#include "app/features/feature_profile/data/profile_repository.h"
#include "tests/support/sandbox_session.h"

#include <QTest>

namespace {
const QString kScript = QStringLiteral("/v10/orvanta/user_managing.php");
}

// The account's profiles as the legacy envelope, from both server
// generations, and the first-login set-up's legacy load through it.
class TestItProfileRepository : public QObject
{
    Q_OBJECT

    SandboxApi api;

    ProfileUsecase &usecase() { return locator().get<ProfileUsecase>(); }
    // The record is filed under `userAuth`, so a test has to pass the same id to getProfile() to
    // get it back.
    void seedLegacyProfile(const QString &userAuth, const QJsonObject &profile)
    {
        api.sandbox().control(QStringLiteral("POST"), QStringLiteral("legacy-profile"),
                              QJsonObject{{"user_auth", userAuth}, {"profile", profile}});
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    void init()
    {
        api.start();
        api.signIn();
    }
    void cleanup()
    {
        api.stop();
    }

    void v2FillsTheEnvelopeFromTheProfiles()
    {
        api.useLegacyApi(false);
        // The argument plays no part in v2: the records below must carry the stored user id
        // instead of this text.
        const DataState<ProfileModel> answer = runTask(usecase().getProfile(QStringLiteral("ignored")));
        QVERIFY2(answer.isSuccess(), qPrintable(failureOf(answer)));
        const QList<ProfileModelData> items = answer.data()->data.value();
        QCOMPARE(items.size(), 3);
        const QString userId = localStoreAsText(QStringLiteral("v2_user_id"));
        QVERIFY(!userId.isEmpty());
        for (const ProfileModelData &item : items) {
            // QCOMPARE wants the same type on both sides, hence the expected text wrapped in an
            // optional.
            QCOMPARE(item.signInMethod, std::optional<QString>(QStringLiteral("phone_number")));
            QCOMPARE(item.userAuth, std::optional<QString>(userId));
        }
        QCOMPARE(items.first().fullName, std::optional<QString>(QStringLiteral("نیلا")));
        QVERIFY(api.requests(kScript).isEmpty());
    }

    void legacyReadsTheScript()
    {
        api.useLegacyApi(true);
        // The script's values are texts, the flag and the year included; legacyFailures shows that
        // a number in the place of a name fails the whole answer.
        seedLegacyProfile(QStringLiteral("u-77"), QJsonObject{{"full_name", "سارا"}, {"last_name", "رضایی"},
                                                             {"show_mature_content", "1"}, {"mature_birth_year", "1370"}});
        const DataState<ProfileModel> answer = runTask(usecase().getProfile(QStringLiteral("u-77")));
        QVERIFY2(answer.isSuccess(), qPrintable(failureOf(answer)));
        QCOMPARE(answer.data()->data->first().fullName, std::optional<QString>(QStringLiteral("سارا")));
        // Checked before the set-up's load below, while the script has had a single request.
        const QJsonObject query = queryOf(api.onlyRequest(kScript));
        QCOMPARE(query["type"].toString(), QStringLiteral("get_profile"));
        QCOMPARE(query["user_auth"].toString(), QStringLiteral("u-77"));

        // The set-up's legacy load: the records and their mature-content
        // fields applied without marking them for upload.
        runTask(localStoreWrite(QStringLiteral("logined"), true));
        LegacySignInProfile *legacy = findSeam<LegacySignInProfile>();
        QVERIFY(legacy);
        const DataState<QVariantList> records = runTask(legacy->getProfile(QStringLiteral("u-77")));
        QCOMPARE(records.data()->size(), 1);
        runTask(legacy->applyFromProfile(records.data()->first().toMap()));
        // A service object made on the spot sees the applied value, so applyFromProfile() must
        // have put it in shared storage and not just in an object of its own.
        QVERIFY(MatureContentPreferencesService().showMatureContent());
        QVERIFY(!MatureContentPreferencesService().isDirty());
    }

    // An HTTP error is reported by its status phrase, not by the body. A 200 whose body cannot be
    // read as profiles, through a wrong type or no JSON at all, ends in the connection error text.
    void legacyFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("404") << 404 << "{\"status\":\"error\"}" << "Not Found";
        QTest::newRow("a number as name") << 200 << "{\"status\":\"success\",\"data\":[{\"full_name\":5}]}"
                                          << ProfileRepositoryImpl::connectionError;
        QTest::newRow("not JSON") << 200 << "<html>" << ProfileRepositoryImpl::connectionError;
    }
    void legacyFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, error);
        api.useLegacyApi(true);
        for (int base = 0; base < api.sandbox().baseCount(); ++base)
            api.sandbox().setAnswer(base, QJsonObject{{"path", kScript}, {"status", status}, {"body", body}});
        // No user id and no seeded profile are needed, since the scripted answer is chosen by
        // path.
        const DataState<ProfileModel> answer = runTask(usecase().getProfile(std::nullopt));
        QCOMPARE(failureOf(answer), error);
    }
};

QTEST_GUILESS_MAIN(TestItProfileRepository)
#include "tst_it_profile_repository.moc"
