#pragma once

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <optional>

// An avatar a profile can wear.
struct V2ProfileAvatar
{
    QString id;
    QString name;
    QString imageUrl;

    // Each field "" when absent; other keys are ignored.
    static V2ProfileAvatar fromJson(const QVariantMap &json);
};

// A viewing profile of the v2 account.
struct V2Profile
{
    QString id;
    QString name = QStringLiteral("پروفایل");
    QString type = QStringLiteral("adult");
    QString maturityLevel = QStringLiteral("adult"); // "kids" or "adult"
    bool isLocked = false;
    std::optional<QString> avatarId;
    std::optional<QString> avatarUrl;

    // Reads a profile leniently: missing or null keys take their defaults,
    // any JSON value is taken in text form, and "isLocked" holds only for the
    // boolean true. With `avatars`, avatarUrl is the image of the avatar whose
    // id equals avatarId.
    static V2Profile fromJson(const QVariantMap &json, const QHash<QString, V2ProfileAvatar> *avatars = nullptr);

    // The profile in the form fromJson reads back (the avatar keys only when
    // present), as routes and seams carry it.
    QVariantMap toJson() const;

    // A copy with isLocked set.
    V2Profile asLocked() const;

    bool operator==(const V2Profile &) const = default;
};

