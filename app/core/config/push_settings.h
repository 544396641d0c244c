#pragma once

#include "platform/cloud_push_client.h"

#include <QString>

// Settings of the push channels. Each dotenv key named below overrides the
// built-in value.
namespace PushSettings {

// The broker host when the broker settings name none ("MQTT_BROKER_HOST").
QString defaultBrokerHost();
// A CA file the broker's TLS certificate is checked against instead of the
// system's store ("MQTT_CA_FILE"; empty: the system's store).
QString brokerCaFile();
// The cloud push client's options ("CLOUD_PUSH_API_KEY", ...); empty by
// default, and unused by this platform's stand-in.
CloudPushOptions cloudPushOptions();

inline constexpr const char *kBrokerHostKey = "MQTT_BROKER_HOST";
inline constexpr const char *kBrokerCaFileKey = "MQTT_CA_FILE";
inline constexpr const char *kBuiltInBrokerHost = "127.0.0.1";

} // namespace PushSettings
