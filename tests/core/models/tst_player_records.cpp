/*
 * Checks how season and episode records are read from JSON and written back, and how a playback
 * failure becomes a message, an action and a button label. The table-driven slots come in pairs: a
 * function ending in _data declares columns and adds rows, and Qt Test then runs the slot of the
 * same name once per row, where QFETCH looks the columns up by name. Values must be streamed into
 * a row in the order and type of its columns. Expected texts are compared word for word, so new
 * wording in the models has to be repeated here.
 */
#include "app/core/utils/record_json.h"
#include "app/core/models/eposiod.h"
#include "app/features/feature_video_player/data/models/playback_failure.h"
#include "tests/support/record_fixtures.h"
#include "platform/http_exception.h"
#include "platform/json_value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>
#include <QTest>

// QTest::addColumn and QFETCH carry values in a QVariant, which needs the enum known as a
// metatype. The macro has to stand outside every namespace and before the first use as a column
// type.
Q_DECLARE_METATYPE(PlaybackFailureAction)

namespace {
// Expected from both routes into a failure: the PROFILE_REQUIRED code and the state errors about a
// missing profile or device.
const QString kSignIn = QStringLiteral("برای تماشا باید وارد حساب کاربری شوید.");
// Expected for a 500 that brings no usable code or message. State errors without text and errors
// that are not HTTP get a shorter sentence, without the request to try again.
const QString kGenericRetry = QStringLiteral("امکان شروع پخش وجود ندارد. لطفاً دوباره تلاش کنید.");
}

class TestPlayerRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void episodeThumbnailFallback_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("thumbnail");  // "<none>" for absent
        QTest::newRow("own key") << QByteArray(R"({"thumbnailUrl": " a.jpg "})") << "a.jpg";
        // Two blanks and the text "null" both count as missing, so the search passes thumbnailUrl
        // and image and stops at poster_url.
        QTest::newRow("blank, text null, then a link")
            << QByteArray(R"({"thumbnailUrl": "  ", "image": "null", "poster_url": "p.jpg"})") << "p.jpg";
        // The winner is thumbnail_url although thumbnail comes first in the JSON and also sorts
        // first, so the order is set by the reader and not by the map.
        QTest::newRow("order of fallbacks") << QByteArray(R"({"thumbnail": "t.jpg", "thumbnail_url": "u.jpg"})") << "u.jpg";
        QTest::newRow("all empty") << QByteArray(R"({"thumbnailUrl": null, "image": ""})") << "<none>";
    }
    void episodeThumbnailFallback()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, thumbnail);
        // An absent thumbnail turns into the marker, so an empty text returned in its place would
        // fail the "all empty" row.
        QCOMPARE(EpisoidsData::fromJson(jsonObject(json)).thumbnailUrl.value_or(QStringLiteral("<none>")), thumbnail);
    }

    // Every row holds one value of the wrong type. Missing keys are no error, as the thumbnail
    // rows above show by reading objects with hardly any keys.
    void episodeReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("id a number") << QByteArray(R"({"episoids": [{"id": 5}]})");
        QTest::newRow("quality link a boolean") << QByteArray(R"({"episoids": [{"quality_720": false}]})");
        // The thumbnail fallback skips null and blank text but not a number: a wrong type ends the
        // reading instead of moving on to the next key.
        QTest::newRow("own thumbnail a number") << QByteArray(R"({"episoids": [{"thumbnailUrl": 1}]})");
        QTest::newRow("episode a text") << QByteArray(R"({"episoids": ["e1"]})");
        QTest::newRow("season title a number") << QByteArray(R"({"title": 1})");
    }
    void episodeReadStrictly()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Eposiod::fromJson(jsonObject(json)));
    }

    void seasonRoundTrip()
    {
        const Eposiod season = Eposiod::fromJson(jsonObject(
            R"({"title": "فصل ۲", "episoids": [{"title": "قسمت ۱", "quality_id": "q1", "id": "e1", "quality_1080": "x"}, {"id": "e2"}]})"));
        QCOMPARE(season.episoids->size(), 2);
        const QJsonObject json = season.toJson();
        // The input gave this episode four keys, yet twelve are written, so an episode also writes
        // keys that it was not given. A new key in its toJson() changes this count.
        QCOMPARE(json.value("episoids").toArray().at(0).toObject().size(), 12);
        QCOMPARE(Eposiod::fromJson(reread(json)), season);

        Eposiod bare;
        bare.title = QStringLiteral("فصل ۱");
        // Unlike an episode, a season leaves out what it does not have: the absent list gives no
        // key at all, and reading that back yields an absent list, not an empty one.
        QCOMPARE(bare.toJson().keys(), QStringList({"title"}));
        QVERIFY(!Eposiod::fromJson(reread(bare.toJson())).episoids.has_value());
    }

    // The rows fix the precedence: a known code decides first, then the status 401 or 403, and
    // retry is what remains. Rows that end in the subscription action keep the code they were
    // given in errorCode; the others drop it.
    void failureFromCode_data()
    {
        QTest::addColumn<QString>("code");     // "<none>" for no code
        QTest::addColumn<int>("status");       // 0 for no status
        QTest::addColumn<PlaybackFailureAction>("action");
        QTest::addColumn<QString>("errorCode"); // "<none>" for absent
        QTest::addColumn<QString>("label");
        using A = PlaybackFailureAction;
        QTest::newRow("revoked session beats 401") << "SESSION_REVOKED" << 401 << A::login << "<none>" << QStringLiteral("ورود به حساب");
        QTest::newRow("subscription required") << "SUBSCRIPTION_REQUIRED" << 0 << A::subscription
                                               << "SUBSCRIPTION_REQUIRED" << QStringLiteral("خرید اشتراک");
        // Status 403 alone would lead to the subscription action, so this row shows the code
        // overruling the status.
        QTest::newRow("pin invalid") << "PIN_INVALID" << 403 << A::goBack << "<none>" << QStringLiteral("بازگشت");
        QTest::newRow("kids profile") << "CONTENT_NOT_ALLOWED_FOR_KIDS" << 0 << A::goBack << "<none>" << QStringLiteral("بازگشت");
        QTest::newRow("quality") << "QUALITY_NOT_ALLOWED" << 403 << A::subscription << "QUALITY_NOT_ALLOWED" << QStringLiteral("خرید اشتراک");
        // In lower case the text matches no known code, and 500 has no action of its own, so the
        // result is retry.
        QTest::newRow("codes are case-sensitive") << "auth_required" << 500 << A::retry << "<none>" << QStringLiteral("تلاش مجدد");
        QTest::newRow("401 without code") << "<none>" << 401 << A::login << "<none>" << QStringLiteral("ورود به حساب");
        QTest::newRow("403 without code") << "<none>" << 403 << A::subscription << "<none>" << QStringLiteral("خرید اشتراک");
        // The unknown code leaves the decision to status 403 but is still handed on in errorCode.
        QTest::newRow("403 keeps an unknown code") << "GEO_BLOCKED" << 403 << A::subscription << "GEO_BLOCKED" << QStringLiteral("خرید اشتراک");
        QTest::newRow("nothing known") << "<none>" << 0 << A::retry << "<none>" << QStringLiteral("تلاش مجدد");
    }
    void failureFromCode()
    {
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(PlaybackFailureAction, action);
        QFETCH(QString, errorCode);
        QFETCH(QString, label);
        const PlaybackFailure f = PlaybackFailure::fromCode(
            code == "<none>" ? std::nullopt : std::optional<QString>(code),
            status == 0 ? std::nullopt : std::optional<int>(status));
        QCOMPARE(f.action, action);
        QCOMPARE(f.errorCode.value_or(QStringLiteral("<none>")), errorCode);
        QCOMPARE(f.buttonLabel(), label);
        QVERIFY(!f.message.isEmpty());
    }

    void failureMessages()
    {
        QCOMPARE(PlaybackFailure::fromCode(QStringLiteral("PROFILE_REQUIRED"), std::nullopt).message, kSignIn);
        QCOMPARE(PlaybackFailure::fromCode(std::nullopt, 500).message, kGenericRetry);
        // The third value is a label that is present but empty; buttonLabel() must then take the
        // text that belongs to the retry action.
        PlaybackFailure f{kGenericRetry, PlaybackFailureAction::retry, QString(""), std::nullopt};
        QCOMPARE(f.buttonLabel(), QStringLiteral("تلاش مجدد"));  // an empty label falls back to the default
    }

    // Errors raised while starting playback, by kind. An HTTP row with a
    // status carries a response whose body is `body`.
    void failureFromError_data()
    {
        using A = PlaybackFailureAction;
        QTest::addColumn<QString>("source"); // "state", "http" or "other"
        QTest::addColumn<QString>("text");   // the state error's message
        QTest::addColumn<int>("kind");       // HttpErrorKind
        QTest::addColumn<int>("status");     // 0: no response
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<PlaybackFailureAction>("action");

        // The kind travels through the table as an int, so HttpErrorKind needs no metatype
        // declaration; the slot casts it back.
        const int bad = int(HttpErrorKind::badResponse);
        // A state error that speaks of a profile or device, in English or Persian, leads to
        // sign-in, and its own text is replaced by kSignIn.
        QTest::newRow("state: profile missing") << "state" << "Profile or device not set" << 0 << 0 << QByteArray()
                                                << kSignIn << A::login;
        QTest::newRow("state: Persian device word") << "state" << "دستگاه ثبت نشده" << 0 << 0 << QByteArray() << kSignIn
                                                    << A::login;
        // Any other text of a state error is shown unchanged, so what is thrown as
        // std::logic_error can reach the viewer.
        QTest::newRow("state: other message") << "state" << "LunaveoApiClient not initialized. Call init() first." << 0
                                              << 0 << QByteArray()
                                              << "LunaveoApiClient not initialized. Call init() first." << A::retry;
        QTest::newRow("state: empty message") << "state" << "" << 0 << 0 << QByteArray()
                                              << "امکان شروع پخش وجود ندارد." << A::retry;
        // The text "boom" is dropped: only state errors pass their own message on.
        QTest::newRow("not an HTTP error") << "other" << "boom" << 0 << 0 << QByteArray()
                                           << "امکان شروع پخش وجود ندارد." << A::retry;
        QTest::newRow("code wins over message") << "http" << "" << bad << 403
                                                << QByteArray("{\"error_code\":\"SUBSCRIPTION_REQUIRED\",\"message\":\"x\"}")
                                                << "برای تماشای این محتوا اشتراک فعال لازم است." << A::subscription;
        QTest::newRow("camelCase code") << "http" << "" << bad << 400 << QByteArray("{\"errorCode\":\"PIN_INVALID\"}")
                                        << "پروفایل قفل است. ابتدا PIN را وارد کنید." << A::goBack;
        QTest::newRow("server message without code") << "http" << "" << bad << 500
                                                     << QByteArray("{\"message\":\"سرور مشغول است\"}")
                                                     << "سرور مشغول است" << A::retry;
        // A 401 has a fixed text, so "expired" is not shown, while the 500 in the row above passes
        // the server's message through.
        QTest::newRow("401 without code ignores message") << "http" << "" << bad << 401
                                                          << QByteArray("{\"message\":\"expired\"}")
                                                          << "نشست شما منقضی شده. لطفاً دوباره وارد شوید." << A::login;
        QTest::newRow("receive time-out") << "http" << "" << int(HttpErrorKind::receiveTimeout) << 0 << QByteArray()
                                          << "اتصال به سرور زمان‌بر شد. دوباره تلاش کنید." << A::retry;
        QTest::newRow("connection lost") << "http" << "" << int(HttpErrorKind::connectionError) << 0 << QByteArray()
                                         << "اتصال اینترنت شما قطع شده است. در حال تلاش برای اتصال مجدد..."
                                         << A::retry;
        // A body that is not JSON yields neither code nor message, which leaves the generic text.
        QTest::newRow("bare 500") << "http" << "" << bad << 500 << QByteArray("<html>") << kGenericRetry << A::retry;
    }
    void failureFromError()
    {
        QFETCH(QString, source);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(PlaybackFailureAction, action);

        std::exception_ptr error;
        if (source == QLatin1String("state")) {
            // The exception type is what tells the sources apart: std::logic_error stands for a
            // state error, and std::runtime_error, which is not derived from it, for any other.
            error = std::make_exception_ptr(std::logic_error(text.toStdString()));
        } else if (source == QLatin1String("other")) {
            error = std::make_exception_ptr(std::runtime_error(text.toStdString()));
        } else {
            std::optional<HttpResponse> response;
            // Time-outs and lost connections have status 0 and so carry no response; their text
            // can only come from the kind.
            if (status != 0) {
                HttpResponse r;
                r.statusCode = status;
                r.body = body;
                r.data = JsonValue::decodeBody(body);
                response = r;
            }
            error = std::make_exception_ptr(HttpException(HttpErrorKind(kind), QStringLiteral("failed"),
                                                          RequestOptions(), response));
        }
        const PlaybackFailure f = PlaybackFailure::fromError(error);
        QCOMPARE(f.message, message);
        QCOMPARE(f.action, action);
    }
};

// Runs the slots under a QCoreApplication, without a display. As the Q_OBJECT class is defined in
// a .cpp file, the moc output must be included after it.
QTEST_GUILESS_MAIN(TestPlayerRecords)
#include "tst_player_records.moc"
