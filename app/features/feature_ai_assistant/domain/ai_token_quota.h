#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

// What the assistant may do with the user's AI tokens, from the two stored
// counters: whether a message may be sent, and the texts the quota views
// show. Every recomputation replaces the whole record.
struct AiTokenQuota
{
    Q_GADGET
    QML_VALUE_TYPE(aiTokenQuota)
    Q_PROPERTY(bool canSend MEMBER canSend)
    Q_PROPERTY(bool isDepleted MEMBER isDepleted)
    Q_PROPERTY(bool isLow MEMBER isLow)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(int limit MEMBER limit)
    Q_PROPERTY(int remaining MEMBER remaining)

public:
    bool canSend = false;
    bool isDepleted = true;
    bool isLow = false;
    QString label;
    // -1: unlimited; 0: the plan has no assistant tokens.
    int limit = 0;
    int remaining = 0;

    static inline const QString remainingKey = QStringLiteral("ai_tokens_remaining");
    static inline const QString limitKey = QStringLiteral("ai_tokens_limit");
    static inline const QString unlimitedLabel = QStringLiteral("توکن نامحدود");
    static inline const QString notInPlanLabel = QStringLiteral("شامل پلن فعلی نیست");
    // Fewer than this share of the granted tokens left is low.
    static constexpr double lowRatio = 0.1;

    // The record for these counters.
    static AiTokenQuota of(int remaining, int limit);

    bool operator==(const AiTokenQuota &other) const = default;
};
Q_DECLARE_METATYPE(AiTokenQuota)

// The record for the stored counters; a counter that is absent or not a
// whole number (such as "12.5") counts as 0. Never fails.
AiTokenQuota computeAiTokenQuota();

// Stores the counters of a usage snapshot: a map, or JSON text of a map,
// goes to the shared quota writer; anything else is ignored.
QCoro::Task<> applyAiUsageSnapshot(QVariant snapshot);
