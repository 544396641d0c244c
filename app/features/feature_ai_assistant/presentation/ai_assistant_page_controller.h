#pragma once

#include "app/features/feature_ai_assistant/domain/ai_feature.h"
#include "app/features/feature_ai_assistant/presentation/ai_assistant_controller.h"
#include "toolkit/page_controller.h"

#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The assistant's landing page ("/ai", and the home's assistant tab): it
// registers the one assistant controller (or takes the registered one) and
// opens the chat with a feature, a duration, the taste prompt or nothing.
// It asks the server nothing itself.
class AiAssistantPageController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AiAssistantController *assistant READ assistant CONSTANT)
    // The conversation's length when the page was built; it does not follow
    // later changes.
    Q_PROPERTY(int messageCount READ messageCount CONSTANT)
    Q_PROPERTY(QString messageCountText READ messageCountText CONSTANT)
    // "30 دقیقه" to "300 دقیقه".
    Q_PROPERTY(QStringList timeEntries READ timeEntries CONSTANT)

public:
    static constexpr int timeEntryCount = 10;
    static constexpr int minutesPerEntry = 30;
    static inline const QString timeTileMessage = QStringLiteral("بر اساس زمان موجودم فیلم پیشنهاد بده");
    static inline const QString tasteMessage = QStringLiteral("سلیقه من رو تحلیل کن و بهترین پیشنهادات رو بده");
    static inline const QString depletedText =
        QStringLiteral("سهمیه توکن دستیار تمام شده. برای ادامه توکن بخرید یا اشتراک را ارتقا دهید.");
    static inline const QString notInPlanText =
        QStringLiteral("پلن فعلی شامل توکن دستیار نیست. اشتراک را ارتقا دهید یا توکن بخرید.");
    static inline const QString clearedTitle = QStringLiteral("تاریخچه پاک شد");
    static inline const QString clearedText = QStringLiteral("تمام پیام‌ها حذف شدند");

    explicit AiAssistantPageController(QObject *parent = nullptr);

    AiAssistantController *assistant() const { return m_assistant; }
    int messageCount() const { return m_messageCount; }
    QString messageCountText() const;
    QStringList timeEntries() const;
    // "بر اساس زمان <n> دقیقه فیلم پیشنهاد بده".
    static QString timeEntryMessage(int index);

    // A feature tile: the chat with the feature's first message while the
    // quota allows sending; otherwise a snack, then the AI-token packages
    // (tokens used up) or the plans (none in the plan).
    void _openFeature(const AiFeature &feature);
    Q_INVOKABLE void openFeature(AiFeatureType type) { _openFeature(AiFeature{type}); }
    // The rest open the chat without looking at the quota; sending applies it.
    Q_INVOKABLE void openTimeEntry(int index);
    Q_INVOKABLE void openTimeTile();
    Q_INVOKABLE void openTaste();
    Q_INVOKABLE void startChat();
    Q_INVOKABLE void clearHistory();

private:
    QPointer<AiAssistantController> m_assistant;
    int m_messageCount = 0;
};
