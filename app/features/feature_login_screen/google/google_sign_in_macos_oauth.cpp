/*
 * Signs in with Google through the browser, using the authorization code flow with PKCE. signIn
 * runs runFlow, which checks the endpoints, starts a wait, opens the page and trades the code from
 * the redirect for tokens. The wait lives in the registered GoogleSignInRedirectStep, which the
 * callback methods of GoogleSignInMacosOAuth look up; completeCallback fills it from outside,
 * while a timeout or a cancel ends it with an exception. A timeout or a refused consent gives no
 * tokens, and other failures are thrown.
 */
#include "app/features/feature_login_screen/google/google_sign_in_macos_oauth.h"

#include "app/core/config/addressing_settings.h"
#include "app/core/config/app_settings.h"
#include "app/core/security/network_security_policy.h"
#include "app/core/services/deep_link_service.h"
#include "app/core/services/seams_messages.h"
#include "platform/debug_log.h"
#include "platform/http_client.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <memory>
#include <stdexcept>

namespace {
using RedirectWait = detail::SharedState<QUrl>;

// These 66 characters are left alone by percent-encoding, so the verifier and the state read the
// same in a URL, a form and the redirect.
const QString kUnreservedCharacters =
    QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~");

std::runtime_error googleFlowError(const QString &text) { return std::runtime_error(text.toStdString()); }

// A setting that names an endpoint must be https, except in local mode,
// where the sandbox answers over plain HTTP on loopback.
void requireSecureEndpoint(const QString &endpoint)
{
    const QUrl url(endpoint);
    const bool secure = url.scheme() == QLatin1String("https") && !url.host().isEmpty();
    if (secure || (NetworkSecurityPolicy::isLocalMode() && NetworkSecurityPolicy::isAllowedUri(url)))
        return;
    // Query and user info are cut from the address, because they may hold secrets and this text
    // can end up in messages.
    throw googleFlowError(QStringLiteral("Blocked insecure Google OAuth endpoint: ")
                          + url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString());
}

// The token answer as an object; an answer that is no object counts as
// empty.
QJsonObject tokenAnswerObject(const QVariant &data)
{
    if (data.typeId() != QMetaType::QVariantMap)
        return {};
    return QJsonObject::fromVariantMap(data.toMap());
}

// The form of the token request, in the order the flow sends it.
RequestBody tokenExchangeForm(const GoogleOAuthSettings &settings, const QString &code, const QString &verifier)
{
    // redirect_uri must equal the one in authorizationUrl, which is why both take it from the same
    // settings, and the verifier must be the one whose hash went out as the challenge. Otherwise
    // the server refuses the code.
    return RequestBody::form(QList<std::pair<QString, QString>>{
        {QStringLiteral("code"), code},
        {QStringLiteral("client_id"), settings.clientId},
        {QStringLiteral("redirect_uri"), settings.redirectUri()},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code_verifier"), verifier},
    });
}

// The registered redirect step, which holds the wait.
GoogleSignInRedirectStep *redirectStep()
{
    // Null when nothing is registered and also when the entry is of another type, so callers cover
    // both with one test.
    return dynamic_cast<GoogleSignInRedirectStep *>(locator().find<GoogleSignInRedirect>());
}

QString claimText(const QVariantMap &claims, const char *key)
{
    const QVariant value = claims.value(QLatin1String(key));
    return value.isNull() ? QString() : value.toString();
}
} // namespace

GoogleOAuthSettings GoogleOAuthSettings::current()
{
    GoogleOAuthSettings settings;
    settings.clientId = AddressingSettings::value(AppSettings::googleOAuthClientIdKey, AppSettings::googleOAuthClientId);
    settings.redirectScheme = googleRedirectScheme();
    settings.authorizationEndpoint = AddressingSettings::value(AppSettings::googleOAuthAuthorizationEndpointKey,
                                                               AppSettings::googleOAuthAuthorizationEndpoint);
    settings.tokenEndpoint =
        AddressingSettings::value(AppSettings::googleOAuthTokenEndpointKey, AppSettings::googleOAuthTokenEndpoint);
    return settings;
}

QString GoogleSignInMacosOAuth::randomUrlSafeString(int length)
{
    QString text;
    text.reserve(qMax(0, length));
    // The operating system's generator, because the verifier and the state must not be guessable.
    // The bound of 66 gives an index from 0 to 65, and a zero or negative length gives an empty
    // text.
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        text.append(kUnreservedCharacters.at(int(random->bounded(quint32(kUnreservedCharacters.size())))));
    return text;
}

QString GoogleSignInMacosOAuth::codeChallenge(const QString &verifier)
{
    // The 32 digest bytes make 44 Base64 characters, the last one "="; without it the challenge
    // has 43 and needs no escaping in the URL.
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QCoro::Task<QUrl> GoogleSignInMacosOAuth::awaitCallback()
{
    GoogleSignInRedirectStep *step = redirectStep();
    if (!step)
        throw googleFlowError(cancelledText);
    return step->awaitCallback();
}

void GoogleSignInMacosOAuth::cancelPendingCallback()
{
    if (GoogleSignInRedirectStep *step = redirectStep())
        step->cancelPendingCallback();
}

void GoogleSignInMacosOAuth::completeCallback(const QUrl &uri)
{
    if (GoogleSignInRedirectStep *step = redirectStep())
        step->completeCallback(uri);
}

bool GoogleSignInMacosOAuth::isAwaitingCallback()
{
    const GoogleSignInRedirectStep *step = redirectStep();
    return step && step->isAwaitingCallback();
}

GoogleSignInRedirectStep::~GoogleSignInRedirectStep() { cancelPendingCallback(); }

QCoro::Task<QUrl> GoogleSignInRedirectStep::awaitCallback()
{
    // One wait at a time: an earlier one ends as cancelled before it is replaced, or its caller
    // would sit until the timeout.
    cancelPendingCallback();
    auto wait = std::make_shared<RedirectWait>();
    m_pending = wait;
    // Nothing after the await may touch members, since the destructor itself can end the wait. A
    // timeout leaves m_pending set; signIn clears it through cancelPendingCallback.
    const QUrl uri = co_await withTimeout(detail::awaitState<QUrl>(wait), GoogleSignInMacosOAuth::callbackTimeoutMs);
    co_return uri;
}

void GoogleSignInRedirectStep::cancelPendingCallback()
{
    // The member is emptied before finish is called, so code set off by the finish sees no pending
    // wait and can start a new one without having it cleared.
    const std::shared_ptr<RedirectWait> wait = std::move(m_pending);
    m_pending.reset();
    if (wait && !wait->signal.done)
        wait->signal.finish(std::make_exception_ptr(googleFlowError(GoogleSignInMacosOAuth::cancelledText)));
}

void GoogleSignInRedirectStep::completeCallback(const QUrl &uri)
{
    if (!isAwaitingCallback())
        return;
    const std::shared_ptr<RedirectWait> wait = std::move(m_pending);
    m_pending.reset();
    // Value first, signal second: the waiter reads the value once the signal is done.
    wait->value = uri;
    wait->signal.finish();
}

bool GoogleSignInRedirectStep::isAwaitingCallback() const { return m_pending && !m_pending->signal.done; }

QVariantMap GoogleSignInMacosOAuth::decodeJwtPayload(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return {};
    // JWT parts come without Base64 padding. It is put back up to a multiple of four, so 6
    // characters get two "=".
    QByteArray payload = parts.at(1).toLatin1();
    while (payload.size() % 4 != 0)
        payload.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::Base64UrlEncoding
                                                                     | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*decoded);
    // JSON object keys are always text.
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

QUrl GoogleSignInMacosOAuth::authorizationUrl(const GoogleOAuthSettings &settings, const QString &challenge,
                                              const QString &state)
{
    QUrlQuery query;
    query.setQueryItems({
        {QStringLiteral("client_id"), settings.clientId},
        {QStringLiteral("redirect_uri"), settings.redirectUri()},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), scope},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("state"), state},
        {QStringLiteral("prompt"), QStringLiteral("select_account")},
    });
    // Every reserved character of the values encoded (":" and "/" of the
    // redirect URI, the blanks of the scope).
    QString encoded;
    // The items are read back fully decoded, so that each value is encoded exactly once; encoding
    // it twice would turn the "%3A" of a colon into "%253A".
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (!encoded.isEmpty())
            encoded += QLatin1Char('&');
        encoded += key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    QUrl url(settings.authorizationEndpoint);
    url.setQuery(encoded, QUrl::StrictMode);
    return url;
}

QCoro::Task<QJsonObject> GoogleSignInMacosOAuth::exchangeCode(GoogleOAuthSettings settings, QString code,
                                                              QString verifier)
{
    // A client of its own: none of the service's hooks or pins, the
    // system's trust anchors.
    HttpClientSettings clientSettings;
    clientSettings.connectTimeoutMs = tokenExchangeTimeoutMs;
    clientSettings.receiveTimeoutMs = tokenExchangeTimeoutMs;
    clientSettings.tls = HttpTlsConfig::systemTrust();
    const HttpClient client(clientSettings);
    const RequestBody body = tokenExchangeForm(settings, code, verifier);
    const HttpResponse response = co_await client.post(settings.tokenEndpoint, body);
    const QJsonObject answer = tokenAnswerObject(response.data);
    if (answer.isEmpty())
        throw googleFlowError(emptyTokenAnswerText);
    co_return answer;
}

QCoro::Task<std::optional<GoogleOAuthTokens>> GoogleSignInMacosOAuth::signIn()
{
    // Read outside the try, as no wait stands yet, and only once, so the whole flow works with one
    // set of values.
    const GoogleOAuthSettings settings = GoogleOAuthSettings::current();
    std::optional<GoogleOAuthTokens> tokens;
    try {
        tokens = co_await runFlow(settings);
    } catch (const TimeoutException &) {
        cancelPendingCallback();
        logInfo(QStringLiteral("Google macOS OAuth: no redirect within the wait"));
        co_return std::nullopt;
    } catch (...) {
        // Also reached when the browser did not open although the wait already stands; without the
        // cancel it would go on accepting a redirect.
        cancelPendingCallback();
        throw;
    }
    co_return tokens;
}

QCoro::Task<std::optional<GoogleOAuthTokens>> GoogleSignInMacosOAuth::runFlow(GoogleOAuthSettings settings)
{
    requireSecureEndpoint(settings.authorizationEndpoint);
    requireSecureEndpoint(settings.tokenEndpoint);
    const QString verifier = randomUrlSafeString(64);
    const QString challenge = codeChallenge(verifier);
    const QString state = randomUrlSafeString(32);
    const QUrl page = authorizationUrl(settings, challenge, state);

    // The wait stands before the browser opens: a quick browser cannot come
    // back before it.
    QCoro::Task<QUrl> redirect = awaitCallback();
    // A QCoro task starts running at the call, so the step already holds the wait when launch is
    // reached.
    UrlLauncher *launcher = findSeam<UrlLauncher>();
    if (!launcher || !launcher->launch(page))
        throw googleFlowError(browserFailedText);
    const QUrl uri = co_await std::move(redirect);
    // The query carries the authorization code: never in the log.
    logInfo(QStringLiteral("Google macOS OAuth callback: ")
            + uri.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString());

    const QUrlQuery query(uri);
    // The state is compared before the error or the code is used, because its match ties the
    // redirect to this request. A missing state fails the same way.
    if (!query.hasQueryItem(QStringLiteral("state"))
        || query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != state)
        throw googleFlowError(badStateText);
    if (query.hasQueryItem(QStringLiteral("error"))) {
        const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
        // Refusing on the consent page is the user's choice, so it gives no tokens instead of an
        // error.
        if (error == QLatin1String("access_denied"))
            co_return std::nullopt;
        throw googleFlowError(error);
    }
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty())
        throw googleFlowError(noCodeText);

    const QJsonObject answer = co_await exchangeCode(settings, code, verifier);
    const QJsonValue idToken = answer.value(QStringLiteral("id_token"));
    if (!idToken.isString() || idToken.toString().isEmpty())
        throw googleFlowError(noIdTokenText);

    GoogleOAuthTokens tokens;
    tokens.idToken = idToken.toString();
    // Unlike the ID token this one is optional: when absent it becomes an empty text.
    tokens.accessToken = answer.value(QStringLiteral("access_token")).toString();
    // An ID token that cannot be decoded gives no claims, so email, name and subject become empty
    // but the sign-in still succeeds.
    const QVariantMap claims = decodeJwtPayload(tokens.idToken);
    tokens.email = claimText(claims, "email");
    tokens.name = claimText(claims, "name");
    tokens.subject = claimText(claims, "sub");
    // claimText is not used here, as it would assign an empty text for a missing picture; this way
    // the field keeps its initial value.
    if (claims.contains(QStringLiteral("picture")) && !claims.value(QStringLiteral("picture")).isNull())
        tokens.picture = claims.value(QStringLiteral("picture")).toString();
    co_return tokens;
}
