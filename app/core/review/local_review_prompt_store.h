#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

// The review prompt's keys in the default key-value container.
namespace ReviewPromptKeys {
inline const QString installAt = QStringLiteral("review_prompt_install_at");
inline const QString appOpenCount = QStringLiteral("review_prompt_app_open_count");
inline const QString videoPlayCount = QStringLiteral("review_prompt_video_play_count");
inline const QString shownCount = QStringLiteral("review_prompt_shown_count");
inline const QString lastShownAt = QStringLiteral("review_prompt_last_shown_at");
inline const QString rated = QStringLiteral("review_prompt_rated");
inline const QString storeOpenedAt = QStringLiteral("review_prompt_store_opened_at");
inline const QString declinedCount = QStringLiteral("review_prompt_declined_count");
inline const QString remote = QStringLiteral("review_prompt_remote");
inline const QString bucket = QStringLiteral("review_prompt_bucket");
// The remote configuration document, a map or its JSON text.
inline const QString config = QStringLiteral("config");
}

// Single keys of the key-value store, read leniently.
class LocalReviewPromptStore
{
public:
    // An integer as it is, another number truncated, anything else as
    // trimmed decimal text; 0 when absent or unreadable.
    qint64 readInt(const QString &key) const;
    // A bool as it is, a number when not 0, text "true" or "1".
    bool readFlag(const QString &key) const;
    // A stored map; nothing for anything else.
    std::optional<QVariantMap> readMap(const QString &key) const;
    QVariant read(const QString &key) const;
    QCoro::Task<> write(QString key, QVariant value);
    // Reads the counter and writes it back plus one.
    QCoro::Task<> increment(QString key);
};
