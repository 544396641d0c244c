#pragma once

#include <QString>
#include <QStringList>

// Built-in settings of the app. Values that a deployment changes come from
// the dotenv file (envValue); these are the defaults behind them.
namespace AppSettings {
// The local API when DEBUG_API_BASE_URL is not set: plain HTTP on loopback.
inline const QString localApiDefaultBaseUrl = QStringLiteral("http://127.0.0.1:3000");
// Country codes of the legacy service region.
inline const QStringList serviceRegionCountries = {QStringLiteral("ir"), QStringLiteral("af"),
                                                   QStringLiteral("ae")};
// The release platform the review prompt reports.
inline const QString releasePlatform = QStringLiteral("macos");
// The advertising configuration's package and ad-network application ids.
inline const QString adPackageName = QStringLiteral("app.lunaveo.desktop");
inline const QString adNetworkAppId = QStringLiteral("orvanta-ads-app-0000");
// The two interstitial units of the player's built-in pre-roll configuration.
inline const QString prerollInterstitialUnitId = QStringLiteral("orvanta-ads-app-0000/preroll-1");
inline const QString prerollFallbackInterstitialUnitId = QStringLiteral("orvanta-ads-app-0000/preroll-2");
// A route the app opens right after the splash (debug builds only; the demo
// run uses it to play a title before the title page exists). Read from the
// dotenv file or the environment.
inline const QString demoRouteKey = QStringLiteral("LUNAVEO_DEMO_ROUTE");
// The app's listing on the Android store, for the review prompt when its
// settings name no store link.
inline const QString androidStoreListingUrl = QStringLiteral("https://store.orvanta.test/apps/app.lunaveo.android");
// The remote configuration object of the object store, tried first when no
// known base answers at start. Its query already carries an empty
// "versionId="; the dotenv key CONFIG_OBJECT_STORE_URL replaces it.
inline const QString configObjectStoreUrlKey = QStringLiteral("CONFIG_OBJECT_STORE_URL");
inline const QString configObjectStoreUrl =
    QStringLiteral("https://objects.orvanta.test/lunaveo-config/config.v2.txt?versionId=");
// The application's identifier in the application stores; an Android store
// page must name it. The dotenv key APP_PACKAGE_IDENTIFIER replaces it.
inline const QString packageIdentifierKey = QStringLiteral("APP_PACKAGE_IDENTIFIER");
inline const QString packageIdentifier = QStringLiteral("test.orvanta.lunaveo");
// The answer of the store access gate that opens the demo catalogue. The
// dotenv key STORE_ACCESS_HIDDEN_ANSWER replaces it.
inline const QString storeAccessHiddenAnswerKey = QStringLiteral("STORE_ACCESS_HIDDEN_ANSWER");
inline const QString storeAccessHiddenAnswer = QStringLiteral("golnarak");
// The phone number whose sign-in puts the account into the demo catalogue.
// The dotenv key DEMO_PHONE_NUMBER replaces it.
inline const QString demoPhoneNumberKey = QStringLiteral("DEMO_PHONE_NUMBER");
inline const QString demoPhoneNumber = QStringLiteral("09357461825");
// The service's public website, named in the text a title's share action
// copies. The dotenv key PUBLIC_WEBSITE_URL replaces it.
inline const QString publicWebsiteUrlKey = QStringLiteral("PUBLIC_WEBSITE_URL");
inline const QString publicWebsiteUrl = QStringLiteral("https://lunaveo.orvanta.test");
// The market name every feedback submission carries. The dotenv key
// FEEDBACK_MARKET replaces it.
inline const QString feedbackMarketKey = QStringLiteral("FEEDBACK_MARKET");
inline const QString feedbackMarket = QStringLiteral("desktop");
// The API base whose web payment pages the plans open when the resolved
// base is a local address. The dotenv key PAYMENT_DEFAULT_API_BASE replaces
// it (scripts/run points it at the sandbox).
inline const QString paymentDefaultApiBaseKey = QStringLiteral("PAYMENT_DEFAULT_API_BASE");
inline const QString paymentDefaultApiBase = QStringLiteral("https://api-v2.orvanta.test");
// The plans page's Telegram channel handle and the service's terms and
// privacy pages. The dotenv keys PLANS_TELEGRAM_HANDLE, TERMS_PAGE_URL and
// PRIVACY_PAGE_URL replace them.
inline const QString plansTelegramHandleKey = QStringLiteral("PLANS_TELEGRAM_HANDLE");
inline const QString plansTelegramHandle = QStringLiteral("lunaveo_offers");
inline const QString termsPageUrlKey = QStringLiteral("TERMS_PAGE_URL");
inline const QString termsPageUrl = QStringLiteral("https://lunaveo.orvanta.test/terms");
inline const QString privacyPageUrlKey = QStringLiteral("PRIVACY_PAGE_URL");
inline const QString privacyPageUrl = QStringLiteral("https://lunaveo.orvanta.test/privacy");
// Google sign-in through the system browser (authorization code with
// PKCE). The client id of the desktop app; the scheme the redirect
// "<scheme>:/oauth2callback" comes back on, which the desktop must hand to
// this program (host/lunaveo.desktop registers "lunaveo"); Google's
// authorization and token endpoints, https outside local mode. The dotenv
// keys GOOGLE_OAUTH_CLIENT_ID, GOOGLE_OAUTH_REDIRECT_SCHEME,
// GOOGLE_OAUTH_AUTHORIZATION_ENDPOINT and GOOGLE_OAUTH_TOKEN_ENDPOINT
// replace them (scripts/run points the endpoints at the sandbox).
inline const QString googleOAuthClientIdKey = QStringLiteral("GOOGLE_OAUTH_CLIENT_ID");
inline const QString googleOAuthClientId = QStringLiteral("lunaveo-desktop.apps.orvanta.test");
inline const QString googleOAuthRedirectSchemeKey = QStringLiteral("GOOGLE_OAUTH_REDIRECT_SCHEME");
inline const QString googleOAuthRedirectScheme = QStringLiteral("lunaveo");
inline const QString googleOAuthAuthorizationEndpointKey = QStringLiteral("GOOGLE_OAUTH_AUTHORIZATION_ENDPOINT");
inline const QString googleOAuthAuthorizationEndpoint = QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth");
inline const QString googleOAuthTokenEndpointKey = QStringLiteral("GOOGLE_OAUTH_TOKEN_ENDPOINT");
inline const QString googleOAuthTokenEndpoint = QStringLiteral("https://oauth2.googleapis.com/token");
}
