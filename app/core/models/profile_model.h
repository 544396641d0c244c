#pragma once

#include <QJsonObject>
#include <QVariantMap>
#include <QList>
#include <QString>

#include <optional>

// One profile of the legacy account-profile envelope.
struct ProfileModelData
{
    std::optional<QString> fullName;
    std::optional<QString> userAuth; // account identity; the v2 user id in records built from v2 profiles
    std::optional<QString> lastName;
    std::optional<QString> pic;      // avatar image address
    std::optional<QString> signInMethod;
    // The source object kept in memory: the whole object read from JSON, or
    // the fields of a v2 profile. Never written out.
    QVariantMap raw;

    // A present value that is not text throws JsonTypeError.
    static ProfileModelData fromJson(const QVariantMap &json);
    // Exactly the five keys, absent members as null.
    QJsonObject toJson() const;

    // The signed-in user's profile from the local store: the stored
    // "user_profile" map (its account, when it names none, the stored
    // "user_auth"), else the stored "fullName" and "user_auth".
    static ProfileModelData fromStorage();
};

// The legacy account-profile envelope.
struct ProfileModel
{
    std::optional<QString> status;
    std::optional<QString> message;
    // Absent when the answer has no "data" (or null); callers treat that as
    // an empty list.
    std::optional<QList<ProfileModelData>> data;

    // Throws JsonTypeError for a non-text status or message, a "data" that is
    // not a list, or a list element that is not a valid profile object.
    static ProfileModel fromJson(const QVariantMap &json);
    // "status" and "message" always (null when absent); "data" when present.
    QJsonObject toJson() const;
};
