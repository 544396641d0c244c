/*
 * Tests the stored mature-content preferences on an in-memory store with a fake clock, so that age
 * checks don't depend on the real date. Most steps create a new service object, so what one step
 * wrote has to be found again through the store by the next. The tests cover reading stored
 * values, the age limit, switching on and off, the onboarding choice, taking over a profile record
 * and clearing. Throughout, the dirty flag is checked apart from the setting itself.
 */
#include "app/core/services/local_store.h"
#include "app/core/services/mature_content_preferences_service.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/test_metatypes.h"

#include <QTest>

#include <stdexcept>

using Prefs = MatureContentPreferencesService;

// The stored mature-content preferences: what counts as on, the birth year,
// the adult boundary in the Jalali calendar and the writes.
class TestMatureContentPreferences : public QObject
{
    Q_OBJECT

    std::optional<FakeClock> clock;

    void put(const QString &key, const QVariant &value) { runTask(localStoreWrite(key, value)); }

private Q_SLOTS:
    void initTestCase() { KeyValueStore::instance().initInMemory(); }
    // The in-memory store is shared by all tests in the run, so it is emptied before each one, and
    // the clock is set back to the same day.
    void init()
    {
        KeyValueStore::instance().clear();
        // 1 Farvardin 1404.
        clock.emplace(QDateTime(QDate(2025, 3, 21), QTime(12, 0)));
    }
    void cleanup() { clock.reset(); }

    void storedValues_data()
    {
        QTest::addColumn<QVariant>("show");
        QTest::addColumn<bool>("on");
        // On means the number 1, the boolean true, or exactly the texts "1" and "true". The
        // comparison is case-sensitive, so "True" is off, and other numbers such as 2 don't count
        // either.
        QTest::newRow("number 1") << QVariant(1) << true;
        QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << true;
        QTest::newRow("text true") << QVariant(QStringLiteral("true")) << true;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("text True") << QVariant(QStringLiteral("True")) << false;
        QTest::newRow("text yes") << QVariant(QStringLiteral("yes")) << false;
        QTest::newRow("number 2") << QVariant(2) << false;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("absent") << QVariant() << false;
    }
    void storedValues()
    {
        QFETCH(QVariant, show);
        QFETCH(bool, on);
        put(Prefs::showKey, show);
        put(QStringLiteral("logined"), true);
        QCOMPARE(Prefs().showMatureContent(), on);
        // The same setting in the text form "1" or "0"; the test stores the login flag first.
        QCOMPARE(Prefs().matureAllowed(), on ? QStringLiteral("1") : QStringLiteral("0"));
    }

    void storedYear_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<std::optional<int>>("year");
        QTest::newRow("integer") << QVariant(1370) << std::optional<int>(1370);
        QTest::newRow("text") << QVariant(QStringLiteral("1370")) << std::optional<int>(1370);
        // Text that isn't a number is treated like a missing year, not as year 0.
        QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << std::optional<int>();
        QTest::newRow("absent") << QVariant() << std::optional<int>();
    }
    void storedYear()
    {
        QFETCH(QVariant, stored);
        QFETCH(std::optional<int>, year);
        put(Prefs::birthYearKey, stored);
        QCOMPARE(Prefs().birthYear(), year);
    }

    // The boundary moves on the Jalali new year (21 March 2025 here), not on
    // the Gregorian one.
    void adultBoundary_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("adult");
        const QDate lastDayOf1403(2025, 3, 20);
        const QDate firstDayOf1404(2025, 3, 21);
        // In 1403 the limit is 1403 - 18 = 1385, so 1386 is refused. One day later it is 1404 - 18
        // = 1386, and the same year is accepted. The calculation uses whole years, with no month
        // or day of birth.
        QTest::newRow("1403: J-18") << lastDayOf1403 << 1385 << true;
        QTest::newRow("1403: J-17") << lastDayOf1403 << 1386 << false;
        QTest::newRow("1404: J-18") << firstDayOf1404 << 1386 << true;
        QTest::newRow("1404: J-17") << firstDayOf1404 << 1387 << false;
        // Zero and negative years would pass a plain subtraction, as 1404 - 0 is far above 18, so
        // they need a refusal of their own. There is no upper age limit: year 1 is accepted.
        QTest::newRow("year 0") << firstDayOf1404 << 0 << false;
        QTest::newRow("negative") << firstDayOf1404 << -5 << false;
        QTest::newRow("year 1") << firstDayOf1404 << 1 << true;
    }
    void adultBoundary()
    {
        QFETCH(QDate, today);
        QFETCH(int, year);
        QFETCH(bool, adult);
        clock->setNow(QDateTime(today, QTime(10, 0)));
        QCOMPARE(Prefs::isEligibleBirthYear(year), adult);
        // A refused year returns false and leaves nothing behind: the setting stays off, no birth
        // year is stored and the dirty flag isn't set. An accepted year does all three.
        QCOMPARE(runTask(Prefs().enableWithBirthYear(year)), adult);
        QCOMPARE(Prefs().showMatureContent(), adult);
        QCOMPARE(Prefs().birthYear().has_value(), adult);
        QCOMPARE(Prefs().isDirty(), adult);
    }

    void enableStoresYearAndTime()
    {
        // The second argument false stores the choice without marking it dirty; adultBoundary()
        // leaves it out and gets the flag.
        QVERIFY(runTask(Prefs().enableWithBirthYear(1370, false)));
        QCOMPARE(Prefs().birthYear(), std::optional<int>(1370));
        QVERIFY(Prefs().showMatureContent());
        QVERIFY(!Prefs().isDirty());
        // The time is stored as ISO text with milliseconds and must read back equal to the fake
        // clock's time.
        const QDateTime verified = QDateTime::fromString(localStoreText(Prefs::verifiedAtKey), Qt::ISODateWithMs);
        QCOMPARE(verified, clock->now());
        // Disabling keeps the year.
        runTask(Prefs().disable());
        QVERIFY(!Prefs().showMatureContent());
        // Unlike the enabling call above, disable() has no argument here and marks the change.
        QVERIFY(Prefs().isDirty());
        QCOMPARE(Prefs().birthYear(), std::optional<int>(1370));
    }

    void setShowMatureUsesStoredYear()
    {
        // With no year given and none stored, switching on is refused. Once 1370 is stored, the
        // same call works, since 1404 - 1370 = 34.
        QVERIFY(!runTask(Prefs().setShowMature(true)));
        QVERIFY(!Prefs().showMatureContent());
        put(Prefs::birthYearKey, 1370);
        QVERIFY(runTask(Prefs().setShowMature(true)));
        QVERIFY(Prefs().showMatureContent());
        // A year passed in takes precedence over the stored one: 1400 gives an age of 4 and is
        // refused although 1370 is still stored. Switching off needs no age check.
        QVERIFY(!runTask(Prefs().setShowMature(true, 1400)));
        QVERIFY(runTask(Prefs().setShowMature(false)));
        QVERIFY(!Prefs().showMatureContent());
    }

    void onboardingChoice()
    {
        // Declining is a complete answer: it needs no year, finishes onboarding and is marked as a
        // change.
        runTask(Prefs().saveOnboardingChoice(std::nullopt, false));
        QVERIFY(Prefs().onboardingDone());
        QVERIFY(!Prefs().showMatureContent());
        QVERIFY(Prefs().isDirty());

        KeyValueStore::instance().clear();
        // A missing year and one that is too young (1404 - 1400 = 4) are refused alike, by an
        // exception that comes out through runTask().
        for (const std::optional<int> &year : {std::optional<int>(), std::optional<int>(1400)}) {
            try {
                runTask(Prefs().saveOnboardingChoice(year, true));
                QFAIL("enabling without an adult year was accepted");
            } catch (const std::invalid_argument &error) {
                QCOMPARE(QString::fromStdString(error.what()), Prefs::invalidYearMessage);
            }
            // The refusal must come before anything is written. If the onboarding flag were
            // already set, the user would count as done without having made a valid choice.
            QVERIFY(!Prefs().onboardingDone());
            QVERIFY(!Prefs().showMatureContent());
        }
        runTask(Prefs().saveOnboardingChoice(1370, true));
        QVERIFY(Prefs().onboardingDone());
        QVERIFY(Prefs().showMatureContent());
    }

    // A legacy record sets the preferences without marking them dirty and
    // leaves the onboarding flag alone.
    void applyFromProfile_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<bool>("startOn");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("year");
        QTest::newRow("on, adult integer year") << QVariantMap{{"show_mature_content", 1}, {"mature_birth_year", 1370}}
                                                << false << true << 1370;
        QTest::newRow("on as text, year as text")
            << QVariantMap{{"show_mature_content", "1"}, {"mature_birth_year", "1375"}} << false << true << 1375;
        // 1404 - 1387 = 17, so the record is ignored as a whole: its year isn't stored either. The
        // 0 in the year column stands for no stored year.
        QTest::newRow("on, 17 years old changes nothing")
            << QVariantMap{{"show_mature_content", true}, {"mature_birth_year", 1387}} << false << false << 0;
        // Without a year in the record the stored state stays as it was, including the earlier
        // year 1360.
        QTest::newRow("on, no year changes nothing") << QVariantMap{{"show_mature_content", 1}} << true << true << 1360;
        // Profile records are read more strictly than stored values: the text "true" is on in
        // storedValues(), but here it switches the setting off. The birth year is kept.
        QTest::newRow("the text true is off") << QVariantMap{{"show_mature_content", "true"}} << true << false << 1360;
        QTest::newRow("off") << QVariantMap{{"show_mature_content", 0}} << true << false << 1360;
        QTest::newRow("no key changes nothing") << QVariantMap{{"full_name", "x"}} << true << true << 1360;
    }
    void applyFromProfile()
    {
        QFETCH(QVariantMap, record);
        QFETCH(bool, startOn);
        QFETCH(bool, on);
        QFETCH(int, year);
        // The starting state is stored with the dirty flag off, so the check at the end shows
        // whether applyFromProfile() itself set it.
        if (startOn)
            QVERIFY(runTask(Prefs().enableWithBirthYear(1360, false)));
        runTask(Prefs().applyFromProfile(record));
        QCOMPARE(Prefs().showMatureContent(), on);
        QCOMPARE(Prefs().birthYear().value_or(0), year);
        QVERIFY(!Prefs().isDirty());
        QVERIFY(!Prefs().onboardingDone());
    }

    void clearForgetsEverything()
    {
        runTask(Prefs().saveOnboardingChoice(1370, true));
        runTask(Prefs().clear());
        // An invalid QVariant means the key is gone, not merely set to false or zero. The failing
        // key's name is printed.
        for (const QString &key : {Prefs::showKey, Prefs::birthYearKey, Prefs::verifiedAtKey, Prefs::onboardingKey,
                                   Prefs::dirtyKey})
            QVERIFY2(!localStoreRead(key).isValid(), qPrintable(key));
    }
};

QTEST_GUILESS_MAIN(TestMatureContentPreferences)
#include "tst_mature_content_preferences.moc"
