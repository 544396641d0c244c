#pragma once

#include "app/core/api/api_exception.h"
#include "app/core/api/v2_ai_assistant_service.h"
#include "app/core/models/map_list_model.h"
#include "app/features/feature_ai_assistant/data/ai_reply_request.h"
#include "app/features/feature_ai_assistant/domain/ai_message.h"
#include "app/features/feature_ai_assistant/domain/ai_token_quota.h"
#include "app/features/feature_ai_assistant/presentation/ai_message_list_model.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

// One conversation with the AI movie assistant and everything the chat
// screens show of it: the messages, the titles and images to go with the
// next message, the suggested prompts, the feature the conversation was
// started with and the token quota. The answer grows token by token while the
// server streams it and is then replaced by the final answer; every failure
// becomes a message in the conversation. The conversation lives only here,
// never in storage; one controller is registered at a time and the landing
// page, the chat page and the payment return find it in the registry.
class AiAssistantController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the assistant's landing page")
    Q_PROPERTY(AiMessageListModel *messages READ messages CONSTANT)
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    // Rows with "movieId", "thumbnail_1x" and "title".
    Q_PROPERTY(MapListModel *selectedMovies READ selectedMoviesModel CONSTANT)
    // Rows with "path" and "source" (its file URL).
    Q_PROPERTY(MapListModel *selectedImages READ selectedImagesModel CONSTANT)
    // Rows with "text".
    Q_PROPERTY(MapListModel *suggestions READ suggestionsModel CONSTANT)
    // Empty while the conversation has none.
    Q_PROPERTY(QString currentFeatureType READ currentFeatureTypeText NOTIFY currentFeatureTypeChanged)
    Q_PROPERTY(AiTokenQuota quota READ quota NOTIFY quotaChanged)

public:
    static inline const QString welcomeText = QStringLiteral(
        "سلام! 👋\nمن دستیار هوشمند Lunaveo هستم.\n\nمی‌تونم بهتون کمک کنم:\n"
        "🎬 فیلم مناسب با حس و حال شما رو پیدا کنم\n🔍 فیلم‌های مشابه به علاقه‌مندی‌هاتون پیشنهاد بدم\n"
        "💬 درباره فیلم‌ها و سریال‌ها باهاتون حرف بزنم\n⏰ بر اساس زمان موجودتون پیشنهاد بدم\n\n"
        "چطور می‌تونم کمکتون کنم؟");
    static inline const QString photoSentText = QStringLiteral("📷 عکس ارسال شد");
    static inline const QString emptyAnswerText = QStringLiteral("متأسفانه نتوانستم پاسخی تولید کنم.");
    static inline const QString genericErrorText = QStringLiteral("متأسفانه خطایی رخ داد. لطفاً دوباره تلاش کنید.");
    static inline const QString creditNoticeText = QStringLiteral(
        "⚠️ سهمیه توکن دستیار هوشمند شما تمام شده.\n\n"
        "هر پیام بر اساس توکن واقعی مصرف‌شده از مدل هوش مصنوعی کسر می‌شود.\n\n"
        "برای ادامه می‌تونید توکن اضافه بخرید یا اشتراکتون رو ارتقا بدید.");
    static inline const QString subscriptionNoticeText = QStringLiteral(
        "برای استفاده از دستیار هوشمند باید اشتراک فعال داشته باشید.\n\n"
        "از صفحه اشتراک‌ها می‌توانید پلن مناسب را انتخاب کنید.");
    static inline const QString creditAction = QStringLiteral("credit_purchase_required");
    static inline const QString subscriptionAction = QStringLiteral("subscription_required");
    static inline const QString tokensFinishedTitle = QStringLiteral("توکن تمام شد");
    static inline const QString creditSnackText =
        QStringLiteral("سهمیه توکن AI تمام شده. برای ادامه توکن بخرید یا اشتراک را ارتقا دهید.");
    static inline const QString blockedSnackText =
        QStringLiteral("سهمیه توکن دستیار تمام شده. برای ادامه توکن بخرید یا اشتراک را ارتقا دهید.");
    static inline const QString buyTokensLabel = QStringLiteral("خرید توکن");
    static inline const QString subscriptionTitle = QStringLiteral("نیاز به اشتراک");
    static inline const QString subscriptionSnackText =
        QStringLiteral("اشتراک فعال لازم است تا از دستیار هوشمند استفاده کنید.");
    static inline const QString positiveFeedbackText = QStringLiteral("ممنون از بازخورد مثبت شما!");
    static inline const QString negativeFeedbackText = QStringLiteral("بازخورد شما ثبت شد.");
    static inline const QString copiedText = QStringLiteral("پیام کپی شد");
    static constexpr qint64 noticeSnackMs = 4000;
    static constexpr qint64 copiedSnackMs = 1000;
    static constexpr qint64 blockedSnackMs = 3000;
    static constexpr qint64 feedbackSnackMs = 2000;
    // At most this many earlier messages go with a request.
    static constexpr int historyLength = 6;

    // The prompts offered while the server has none.
    static const QStringList &builtInPrompts();

    explicit AiAssistantController(QObject *parent = nullptr);

    // The registered controller; without one, a new one registered (tied
    // to the current route) and started.
    static AiAssistantController *ensureRegistered();

    // Once, when registered: the welcome message, then the prompts and the
    // quota from the server, not awaited.
    void start();

    AiMessageListModel *messages() const { return m_messages; }
    bool isSending() const { return m_isSending; }
    MapListModel *selectedMoviesModel() const { return m_selectedMoviesModel; }
    MapListModel *selectedImagesModel() const { return m_selectedImagesModel; }
    MapListModel *suggestionsModel() const { return m_suggestionsModel; }
    const QList<QVariantMap> &selectedMovies() const { return m_selectedMovies; }
    const QStringList &selectedImages() const { return m_selectedImages; }
    const QStringList &suggestions() const { return m_suggestions; }
    const std::optional<QString> &currentFeatureType() const { return m_currentFeatureType; }
    QString currentFeatureTypeText() const { return m_currentFeatureType.value_or(QString()); }
    AiTokenQuota quota() const { return m_quota; }

    // The titles and images to go with the next message ("id" and
    // "thumbnail_1x" of each title map).
    void setSelectedMovies(QList<QVariantMap> movies);
    void setSelectedImages(QStringList paths);

    // Sends a message and lets its answer grow in the conversation. Dropped
    // when blank with nothing selected, or while another send runs. Failures
    // of the server or the network end as messages, never reach the caller.
    QCoro::Task<> sendMessage(QString text, std::optional<QVariantMap> metadata = std::nullopt);
    // sendMessage without metadata, not awaited (composer, chips).
    Q_INVOKABLE void send(const QString &text);

    Q_INVOKABLE void clearChat();
    Q_INVOKABLE void clearSelectedMovies();
    Q_INVOKABLE void clearSelectedImages();
    // Removes every selected title whose "id" is `id`.
    Q_INVOKABLE void removeSelectedMovie(const QString &id);
    Q_INVOKABLE void removeSelectedImage(const QString &path);

    QCoro::Task<> loadSuggestedPrompts();
    // The quota from the server (the usage, else the subscription), then
    // recomputed from the stored counters in every case. Never fails.
    QCoro::Task<> refreshQuota(bool fetchRemote = true);

    // Thumbs on an assistant message: posted under the server's id of the
    // answer when it named one, else under the message's own id. Nothing
    // with the older server generation; a failure is silent.
    QCoro::Task<> sendFeedback(QString messageId, bool isPositive);
    Q_INVOKABLE void giveFeedback(const QString &messageId, bool isPositive);
    // Puts a message's text on the clipboard.
    Q_INVOKABLE void copyMessage(const QString &content);

    // The history that goes with a request: finished messages as {"role",
    // "content"}, the last six.
    static QVariantList historyOf(const QList<AiMessage> &messages);

Q_SIGNALS:
    void isSendingChanged();
    void currentFeatureTypeChanged();
    void quotaChanged();

private:
    void setSending(bool sending);
    void setQuota(const AiTokenQuota &quota);
    void setCurrentFeatureType(std::optional<QString> type);
    void setSuggestions(QStringList prompts);
    void appendWelcome();
    AiMessage finalAnswer(const QString &id, const AiChatResult &result, const std::optional<QString> &featureType) const;
    void reactToBlockedSend();
    void addCreditNotice();
    void addSubscriptionNotice();
    QCoro::Task<> handleRefusal(ApiException refusal);

    V2AiAssistantService m_service;
    QPointer<AiMessageListModel> m_messages;
    bool m_isSending = false;
    QList<QVariantMap> m_selectedMovies;
    QStringList m_selectedImages;
    QStringList m_suggestions;
    MapListModel *m_selectedMoviesModel;
    MapListModel *m_selectedImagesModel;
    MapListModel *m_suggestionsModel;
    std::optional<QString> m_currentFeatureType;
    AiTokenQuota m_quota;
};
