/*
 * Checks the plan texts, price arithmetic and payment parsing with plain values, without a server,
 * clock or router. Most inputs come from tables: a slot ending in _data fills the rows, and the
 * slot of the same name runs once per row. Where a result may be absent, a table can use "-" for
 * it, so that it stays distinct from an empty text. Only the payer token test needs storage, and
 * it makes a temporary store for each row.
 */
#include "app/core/services/payment_return.h"
#include "app/features/feature_plans/payment/plan_payment_launcher.h"
#include "app/features/feature_plans/presentation/plan_rules.h"
#include "tests/support/temp_key_value_store.h"

#include <QTest>
#include <QUrlQuery>

// The plans' pure rules: labels, formatting, prices, the return link and the
// fallback payment URL.
class TestPlanRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void durationLabels_data()
    {
        // The rows sit on both sides of each limit. The group name changes after 30, 60, 90, 120,
        // 180, 270, 365 and 730 days, the period word only after 30, 90, 180 and 365, so 31 days
        // is a two-month group with a three-month period.
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("period");
        QTest::newRow("30") << 30 << "ماهانه" << "ماه";
        QTest::newRow("31") << 31 << "دو ماهه" << "سه ماه";
        QTest::newRow("60") << 60 << "دو ماهه" << "سه ماه";
        QTest::newRow("61") << 61 << "سه ماهه" << "سه ماه";
        QTest::newRow("90") << 90 << "سه ماهه" << "سه ماه";
        QTest::newRow("91") << 91 << "چهار ماهه" << "شش ماه";
        QTest::newRow("120") << 120 << "چهار ماهه" << "شش ماه";
        QTest::newRow("121") << 121 << "شش ماهه" << "شش ماه";
        QTest::newRow("180") << 180 << "شش ماهه" << "شش ماه";
        QTest::newRow("181") << 181 << "نه ماهه" << "سال";
        QTest::newRow("270") << 270 << "نه ماهه" << "سال";
        QTest::newRow("271") << 271 << "یک ساله" << "سال";
        QTest::newRow("365") << 365 << "یک ساله" << "سال";
        // Beyond a year the period is written as a number of days, while the group keeps its
        // two-year name up to 730 and only then turns to days as well.
        QTest::newRow("366") << 366 << "دو ساله" << "366 روز";
        QTest::newRow("400") << 400 << "دو ساله" << "400 روز";
        QTest::newRow("730") << 730 << "دو ساله" << "730 روز";
        QTest::newRow("731") << 731 << "731 روزه" << "731 روز";
        QTest::newRow("800") << 800 << "800 روزه" << "800 روز";
    }
    void durationLabels()
    {
        QFETCH(int, days);
        QFETCH(QString, group);
        QFETCH(QString, period);
        QCOMPARE(durationGroupLabel(days), group);
        QCOMPARE(periodWord(days), period);
    }

    void featureTexts()
    {
        QCOMPARE(formatDownloads(QStringLiteral("-1")), QStringLiteral("نامحدود"));
        // An absent download limit means unlimited, the same as "-1". An empty quota is different
        // and reads as zero.
        QCOMPARE(formatDownloads(std::nullopt), QStringLiteral("نامحدود"));
        QCOMPARE(formatDownloads(QStringLiteral("12")), QStringLiteral("۱۲"));
        QCOMPARE(formatQuota(QString()), QStringLiteral("۰"));
        QCOMPARE(formatQuota(QStringLiteral("-1")), QStringLiteral("نامحدود"));
        QCOMPARE(formatQuota(QStringLiteral("5000")), QStringLiteral("۵۰۰۰"));
        // Without a participant count the line assumes two people. With zero or absent minutes it
        // says there is none, even when a count of 4 is given.
        QCOMPARE(watchPartyLine(QStringLiteral("120"), std::nullopt), QStringLiteral("۱۲۰ دقیقه تماشای ۲ نفره"));
        QCOMPARE(watchPartyLine(QStringLiteral("0"), QStringLiteral("4")), QStringLiteral("ندارد"));
        QCOMPARE(watchPartyLine(std::nullopt, std::nullopt), QStringLiteral("ندارد"));
    }

    void dollarPrices()
    {
        PlanData plan;
        plan.planPrice = QStringLiteral("150000");
        plan.priceUsd = QStringLiteral("3");
        QCOMPARE(usdPriceOf(plan), QStringLiteral("3"));
        // The USD entry is found whatever its case and position, and it wins over priceUsd: "5" is
        // shown, not "3".
        plan.alternatePrices = {PlanAlternatePrice{QStringLiteral("EUR"), QStringLiteral("4")},
                                PlanAlternatePrice{QStringLiteral("usd"), QStringLiteral("5")}};
        QCOMPARE(planPriceLabel(QStringLiteral("international"), usdPriceOf(plan)), QStringLiteral("$5"));
        // A price of "0" is a real price and is shown as free. It must not be taken as missing,
        // which would bring back the 3 from priceUsd.
        plan.alternatePrices = {PlanAlternatePrice{QStringLiteral("USD"), QStringLiteral("0")}};
        QCOMPARE(planPriceLabel(QStringLiteral("international"), usdPriceOf(plan)), QStringLiteral("رایگان"));
        // With no dollar price left, the plan's own prices are used, and the reduced 120000 goes
        // before the full 150000.
        plan.alternatePrices.clear();
        plan.priceUsd.reset();
        plan.planPriceOff = QStringLiteral("120000");
        QCOMPARE(usdPriceOf(plan), QStringLiteral("120000"));

        PlanAdmAddon addon;
        addon.price = QStringLiteral("2");
        addon.fullPrice = QStringLiteral("3");
        // The second argument selects the full price. Without dollar fields the general prices are
        // used, and once set the dollar fields win. Whole amounts have no decimals, others get
        // two: "2" gives $2 and "1.5" gives $1.50.
        QCOMPARE(addonUsdPrice(addon, false), QStringLiteral("$2"));
        QCOMPARE(addonUsdPrice(addon, true), QStringLiteral("$3"));
        addon.priceUsd = QStringLiteral("1.5");
        addon.fullPriceUsd = QStringLiteral("2.25");
        QCOMPARE(addonUsdPrice(addon, false), QStringLiteral("$1.50"));
        QCOMPARE(addonUsdPrice(addon, true), QStringLiteral("$2.25"));
    }

    void decimalsAndPercents()
    {
        QCOMPARE(readPlainDecimal(QStringLiteral(" 149000 ")), std::optional<double>(149000));
        QCOMPARE(readPlainDecimal(QStringLiteral("9.99")), std::optional<double>(9.99));
        QVERIFY(!readPlainDecimal(QStringLiteral("1e3")));
        QVERIFY(!readPlainDecimal(QStringLiteral("12abc")));
        QVERIFY(!readPlainDecimal(QStringLiteral("")));
        // Halves round away from zero on both sides, which is how 12.5 percent becomes 13.
        QCOMPARE(wholeOf(2.5), 3);
        QCOMPARE(wholeOf(-2.5), -3);
        // 30000 off 150000 is 20 percent, and a price of 0 is a full 100. A base of 0 cannot be
        // divided by and an equal price is no discount; both give no value, so that no "0%" is
        // shown.
        QCOMPARE(percentOff(150000, 120000), std::optional<int>(20));
        QCOMPARE(percentOff(150000, 0), std::optional<int>(100));
        QVERIFY(!percentOff(0, 10));
        QVERIFY(!percentOff(100, 100));
        QCOMPARE(discountPercentOf(QStringLiteral("200"), QStringLiteral("150")), 25.0);
        // Unlike percentOff(), this one answers 0 when a price cannot be read.
        QCOMPARE(discountPercentOf(QStringLiteral("abc"), QStringLiteral("150")), 0.0);
    }

    void adFree_data()
    {
        QTest::addColumn<QString>("desc");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("secondary");
        // A description that already speaks of ad-free viewing becomes the headline itself. Any
        // other text is trimmed and moved below the standard sentence, so nothing the server wrote
        // is lost.
        QTest::newRow("mentions ad-free") << "تماشای بدون تبلیغات با کیفیت بالا" << "تماشای بدون تبلیغات با کیفیت بالا" << "";
        QTest::newRow("other text") << "  سه پروفایل  " << adFreeSentence << "سه پروفایل";
        // Removing the zero-width non-joiners must not stop the sentence from being recognised, or
        // it would appear twice, once in each spelling. The server's spelling is the one kept.
        QTest::newRow("the sentence itself, as the server writes it")
            << QString(adFreeSentence).remove(QChar(0x200C)) << QString(adFreeSentence).remove(QChar(0x200C)) << "";
        QTest::newRow("empty") << "" << adFreeSentence << "";
    }
    void adFree()
    {
        QFETCH(QString, desc);
        QFETCH(QString, headline);
        QFETCH(QString, secondary);
        const AdFreeText text = adFreeTextFor(desc);
        QCOMPARE(text.headline, headline);
        QCOMPARE(text.secondary.value_or(QString()), secondary);
    }

    void adFreeStreaming()
    {
        PlanData plan;
        // A plan with no fields set grants ad-free streaming. Direct download alone takes that
        // away, and a limit of one concurrent stream brings it back.
        QVERIFY(SubscriptionAdFreeCopy::grantsAdFreeStreaming(plan));
        plan.hasDirectDownload = true;
        QVERIFY(!SubscriptionAdFreeCopy::grantsAdFreeStreaming(plan));
        plan.maxConcurrentStreams = 1;
        QVERIFY(SubscriptionAdFreeCopy::grantsAdFreeStreaming(plan));
    }

    void dates()
    {
        // 21 March 2025 is the first day of the Persian year 1404. Text that is not an ISO date
        // and a missing value both give the word for unknown.
        QCOMPARE(planPaidExpiryLabel(QStringLiteral("2025-03-21T12:00:00")), QStringLiteral("۱ فروردین ۱۴۰۴"));
        QCOMPARE(planPaidExpiryLabel(QStringLiteral("21/03/2025")), QStringLiteral("نامشخص"));
        QCOMPARE(planPaidExpiryLabel(QVariant()), QStringLiteral("نامشخص"));
        // This one stays in the Gregorian calendar, without leading zeros, and returns nothing for
        // blank or unreadable text, where the label above returns a word.
        QCOMPARE(formatExpiryDate(QStringLiteral("2025-03-07T10:00:00")), std::optional<QString>(QStringLiteral("2025/3/7")));
        QVERIFY(!formatExpiryDate(QStringLiteral("  ")));
        QVERIFY(!formatExpiryDate(QStringLiteral("soon")));
    }

    void returnLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("paymentId"); // "-": absent
        QTest::newRow("paid") << "lunaveo://payment-return?type=gateway&status=success&payment_id=77" << true << "success" << "gateway" << "77";
        QTest::newRow("type in capitals") << "lunaveo://payment-return?type=GATEWAY&status=success" << false << "" << "" << "-";
        QTest::newRow("status in capitals") << "x://y?type=gateway&status=SUCCESS" << true << "success" << "gateway" << "-";
        QTest::newRow("unknown status") << "x://y?type=gateway&status=done" << false << "" << "" << "-";
        QTest::newRow("no status") << "x://y?type=gateway" << false << "" << "" << "-";
        QTest::newRow("source Gateway") << "x://y?type=gateway&status=failed&source=Gateway" << true << "failed" << "gateway" << "-";
        // The id is percent-decoded and then trimmed, so "%20ab_1-c%20" becomes "ab_1-c".
        QTest::newRow("receipt") << "x://y?type=gateway&status=pending&source=RECEIPT&payment_id=%20ab_1-c%20" << true << "pending" << "receipt" << "ab_1-c";
        // An id with a forbidden character, of dots only, or of 65 characters is dropped, but the
        // link itself stays valid. The payment is then treated as one without an id.
        QTest::newRow("id with a slash") << "x://y?type=gateway&status=success&payment_id=a%2Fb" << true << "success" << "gateway" << "-";
        QTest::newRow("id of dots") << "x://y?type=gateway&status=success&payment_id=.." << true << "success" << "gateway" << "-";
        QTest::newRow("id too long") << QStringLiteral("x://y?type=gateway&status=success&payment_id=") + QString(65, QLatin1Char('a')) << true << "success" << "gateway" << "-";
    }
    void returnLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, recognised);
        const std::optional<PaymentReturnContext> context = PaymentReturnContext::fromUri(QUrl(link));
        QCOMPARE(bool(context), recognised);
        // The remaining columns mean something only for a recognised link, so the other rows end
        // here.
        if (!context)
            return;
        QFETCH(QString, status);
        QFETCH(QString, source);
        QFETCH(QString, paymentId);
        QCOMPARE(PaymentReturnContext::webStatusName(context->webStatus), status);
        QCOMPARE(PaymentReturnContext::sourceName(context->source), source);
        QCOMPARE(context->paymentId.value_or(QStringLiteral("-")), paymentId);
    }

    void returnStatus()
    {
        // An answer with ok set to false is refused whatever its payment status says.
        QVERIFY(!PaymentReturnStatus::fromAnswer(QVariantMap{{"ok", false}, {"payment_status", "paid"}}));
        QVERIFY(!PaymentReturnStatus::fromAnswer(QVariantMap{{"ok", "true"}}));
        // A canceled payment counts as failed. Quota numbers may come as text: "1200" is read,
        // while the unreadable "x" only leaves its own field empty and does not spoil the rest of
        // the answer.
        const auto status = PaymentReturnStatus::fromAnswer(QVariantMap{
            {"ok", true}, {"payment_status", "canceled"}, {"payment_type", "ai_credit"},
            {"quota", QVariantMap{{"ai_tokens_remaining", "1200"}, {"ai_tokens_limit", "x"}}}});
        QVERIFY(status);
        QVERIFY(status->isFailed());
        QVERIFY(!status->isPaid());
        QVERIFY(status->isAiCredit());
        QCOMPARE(status->aiTokensRemaining, std::optional<qint64>(1200));
        QVERIFY(!status->aiTokensLimit);
    }

    // Every query value is encoded; the JSON body keeps them as they are.
    void fallbackUrlEncodesEveryValue()
    {
        // The map sorts its keys, which puts "timezone" first, yet the URL must end with the
        // offset followed by the zone. The launcher therefore has to write them in a fixed order
        // and not simply walk the map.
        const QVariantMap zone{{"utc_offset_minutes", "210"}, {"timezone", "Asia/Tehran"}};
        // The plan id contains "&discount_code=FREE" and the token contains "#". Left unencoded,
        // the first would add a second discount code and the second would cut the URL off as a
        // fragment.
        const QString url = PlanPaymentLauncher::fallbackUrl(QStringLiteral("https://pay.test"), QStringLiteral("p&discount_code=FREE"),
                                                             QStringLiteral("u#1"), std::nullopt,
                                                             QStringLiteral("TAK ف"), zone);
        QVERIFY2(url.startsWith(QStringLiteral("https://pay.test/api/payments/web/request?type=p%26discount_code%3DFREE&token=u%231")), qPrintable(url));
        const QUrlQuery query{QUrl(url)};
        // Compared as a whole list, so a second discount code brought in by the plan id would fail
        // the check even if the right one came first.
        QCOMPARE(query.allQueryItemValues(QStringLiteral("discount_code"), QUrl::FullyDecoded), QStringList{QStringLiteral("TAK ف")});
        QCOMPARE(query.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded), QStringLiteral("p&discount_code=FREE"));
        QVERIFY(url.contains(QStringLiteral("discount_code=TAK%20%D9%81")));
        QVERIFY(url.endsWith(QStringLiteral("&utc_offset_minutes=210&timezone=Asia%2FTehran")));
        const QJsonObject body = PlanPaymentLauncher::initiateBody(QStringLiteral("p&x"), QStringLiteral("u#1"), QStringLiteral("base"),
                                                                   QStringLiteral("TAK ف"), zone);
        QCOMPARE(body.value(QStringLiteral("discount_code")).toString(), QStringLiteral("TAK ف"));
        QCOMPARE(body.value(QStringLiteral("type")).toString(), QStringLiteral("p&x"));
        QCOMPARE(body.value(QStringLiteral("base_plan_id")).toString(), QStringLiteral("base"));
    }

    void payerToken_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("token"); // "-": none
        // The v2 user id goes before the user tag and is trimmed. A blank value counts as missing
        // and lets the next one be tried, and the device id serves when neither of the others is
        // stored.
        QTest::newRow("v2 id") << QVariantMap{{"v2_user_id", " u1 "}, {"user_tag", "abc"}} << "u1";
        QTest::newRow("blank v2 id, user tag") << QVariantMap{{"v2_user_id", "   "}, {"user_tag", "abc"}} << "abc";
        QTest::newRow("device id") << QVariantMap{{"device_id", "dev-9"}} << "dev-9";
        QTest::newRow("none") << QVariantMap{{"user_tag", " "}} << "-";
    }
    void payerToken()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, token);
        // Created before the writes because payerToken() takes no arguments and reads the app's
        // current store. It lasts for one row, so values do not carry over to the next.
        TempKeyValueStore store;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            store.store().write(it.key(), it.value());
        QCOMPARE(PlanPaymentLauncher::payerToken().value_or(QStringLiteral("-")), token);
    }
};

QTEST_MAIN(TestPlanRules)
#include "tst_plan_rules.moc"
