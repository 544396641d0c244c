#pragma once

#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// What the review prompt counts.
enum class ReviewPromptMetric { appOpen, videoPlay };

// Why the prompt is or is not shown, in the order the rules are tried.
enum class ReviewPromptDecision {
    disabled,
    unsupportedPlatform,
    storeBuildOnly,
    alreadyRated,
    tooSoonAfterInstall,
    maxPromptsReached,
    belowThreshold,
    cooldown,
    noStoreUrl,
    show,
};

// The button the user chose; dismissed for any other way of closing.
enum class ReviewPromptOutcome { positive, negative, feedback, dismissed };

// The review prompt's settings. Each is read from the first of its keys
// that is present with a non-null value; malformed values fall back to the
// default or are clamped into range, so reading never fails.
struct ReviewPromptConfig
{
    bool enabled = false;
    ReviewPromptMetric metric = ReviewPromptMetric::videoPlay;
    int trigger_count = 5;          // 1 to 100000
    int repeat_every = 0;           // 0 to 100000
    int cooldown_days = 14;         // 0 to 3650
    int max_prompts = 1;            // 0 to 1000
    int min_days_after_install = 1; // 0 to 3650
    QSet<QString> platforms{QStringLiteral("android")};
    bool only_store_build = false;
    // An https link with a host, normalised; empty otherwise.
    QString store_url;
    QString title = QStringLiteral("از Lunaveo راضی هستی؟");
    QString message = QStringLiteral("اگر از تماشای فیلم و سریال با Lunaveo لذت می‌بری، با یک امتیاز ۵ ستاره در "
                                     "گوگل‌پلی به ما کمک کن تا بهتر شویم.");
    QString positive_label = QStringLiteral("ثبت امتیاز ۵ ستاره");
    QString negative_label = QStringLiteral("فعلاً نه");
    QString feedback_label = QStringLiteral("مشکلی دارم");
    bool feedback_enabled = true;

    static ReviewPromptConfig fromMap(const QVariantMap &map);

    // The platform (trimmed, lower-cased) is in `platforms`, or "all" is.
    bool allowsPlatform(const QString &platform) const;
    // The store link for a platform: store_url for "android" and "ios"; with
    // no store_url, the app's Android store listing for "android"; else
    // empty.
    QString resolveStoreUrl(const QString &platform) const;
};
