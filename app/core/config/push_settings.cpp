/*
 * Reads the push channels' settings through one helper, pushSetting, which trims the value and
 * falls back to a default.
 */
#include "app/core/config/push_settings.h"

#include "platform/dotenv.h"

namespace PushSettings {

namespace {
// With builtIn left out, an unset or blank key gives an empty string, as for the CA file and the
// cloud options.
QString pushSetting(const char *key, const QString &builtIn = QString())
{
    const auto value = envValue(QString::fromLatin1(key));
    // Whitespace alone counts as unset: "  " gives builtIn, while " host " gives "host".
    if (value && !value->trimmed().isEmpty())
        return value->trimmed();
    return builtIn;
}
} // namespace

QString defaultBrokerHost() { return pushSetting(kBrokerHostKey, QString::fromLatin1(kBuiltInBrokerHost)); }

QString brokerCaFile() { return pushSetting(kBrokerCaFileKey); }

CloudPushOptions cloudPushOptions()
{
    CloudPushOptions options;
    options.apiKey = pushSetting("CLOUD_PUSH_API_KEY");
    options.appId = pushSetting("CLOUD_PUSH_APP_ID");
    options.messagingSenderId = pushSetting("CLOUD_PUSH_SENDER_ID");
    options.projectId = pushSetting("CLOUD_PUSH_PROJECT_ID");
    options.storageBucket = pushSetting("CLOUD_PUSH_STORAGE_BUCKET");
    options.androidClientId = pushSetting("CLOUD_PUSH_ANDROID_CLIENT_ID");
    options.iosClientId = pushSetting("CLOUD_PUSH_IOS_CLIENT_ID");
    options.bundleId = pushSetting("CLOUD_PUSH_BUNDLE_ID");
    return options;
}

} // namespace PushSettings
