#pragma once

#include "toolkit/clock_timer.h"
#include "toolkit/controller_registry.h"
#include "app/core/api/support_socket_client.h"
#include "app/core/resources/page_status.h"
#include "app/features/feature_support/data/models/support_message.h"
#include "app/features/feature_support/presentation/support_message_list_model.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class SupportUseCase;

// The support chat: one conversation with the user's active ticket, fed by
// pages of history, the real-time channel, a poll every 15 s and the user's
// own messages. The list is held newest first (row 0 the newest); the user's
// copies of what they send carry ids beginning "local-" until the server's
// copy replaces them. The views rebuild on three update ids: "message" (the
// list and the typing indicator), "banner" (the header's subtitle and the
// status banner) and "composer" (the input area). One controller per open
// page; in legacy mode there is no channel, no poll, no AI reply, no typing
// indicator and no banner.
class SupportPageController : public QObject, public ClosableController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the support page")
    Q_PROPERTY(PageStatusEnum::PageStatus pageStatus READ pageStatus NOTIFY messageChanged)
    Q_PROPERTY(QAbstractListModel *messages READ messages CONSTANT)
    Q_PROPERTY(bool hasMessages READ hasMessages NOTIFY messageChanged)
    Q_PROPERTY(bool showTypingIndicator READ showTypingIndicator NOTIFY messageChanged)
    Q_PROPERTY(bool generatingReply READ generatingReply NOTIFY messageChanged)
    Q_PROPERTY(bool v2Mode READ v2Mode NOTIFY bannerChanged)
    Q_PROPERTY(bool escalated READ escalated NOTIFY bannerChanged)
    Q_PROPERTY(bool escalateSuggested READ escalateSuggested NOTIFY bannerChanged)
    Q_PROPERTY(bool bannerTyping READ showTypingIndicator NOTIFY bannerChanged)
    Q_PROPERTY(QString humanAgentSuggestion READ humanAgentSuggestion NOTIFY bannerChanged)
    Q_PROPERTY(PageStatusEnum::PageStatus escalateStatus READ escalateStatus NOTIFY bannerChanged)
    Q_PROPERTY(QString composerText READ composerText WRITE setComposerText NOTIFY composerChanged)
    Q_PROPERTY(QString pendingImagePath READ pendingImagePath NOTIFY composerChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY composerChanged)
    Q_PROPERTY(bool composerV2Mode READ v2Mode NOTIFY composerChanged)

public:
    explicit SupportPageController(std::shared_ptr<SupportUseCase> useCase, QObject *parent = nullptr);
    ~SupportPageController() override;

    PageStatus pageStatus() const { return m_pageStatus; }
    QAbstractListModel *messages() { return &m_list; }
    const QList<MessageItem> &items() const { return m_list.items(); }
    bool hasMessages() const { return !m_list.items().isEmpty(); }
    bool showTypingIndicator() const;
    bool generatingReply() const { return m_generatingReply; }
    bool v2Mode() const;
    bool escalated() const { return m_escalated; }
    bool escalateSuggested() const { return m_escalateSuggested; }
    bool awaitingAiReply() const { return m_awaitingAiReply; }
    bool aiReplyScheduled() const { return m_aiReplyScheduled; }
    QString humanAgentSuggestion() const { return m_humanAgentSuggestion; }
    PageStatus escalateStatus() const { return m_escalateStatus; }
    QString composerText() const { return m_composer; }
    void setComposerText(const QString &text);
    QString pendingImagePath() const { return m_pendingImagePath; }
    bool canSend() const;
    int pageCounter() const { return m_pageCounter; }
    bool isClosed() const { return m_closed; }
    bool isPolling() const { return m_polling; }
    SupportSocketClient *socketClient() const { return m_socketClient.data(); }

    // The first load, once, after the page's first frame.
    Q_INVOKABLE void start();
    Q_INVOKABLE void refreshAgain();
    // The list's oldest end was reached: one older page, then
    // `olderPageFinished` returns the footer to idle.
    Q_INVOKABLE void loadOlder();
    Q_INVOKABLE void onTypewriterProgress() { _scrollToNewest(); }
    Q_INVOKABLE bool shouldAnimate(const QString &id) const;
    Q_INVOKABLE void markAnimationDone(const QString &id);

    Q_INVOKABLE void sendMessage();
    Q_INVOKABLE void retryMessage(const QString &id);
    Q_INVOKABLE void sendQuickReply(const QString &text);
    Q_INVOKABLE void escalateToHuman();
    Q_INVOKABLE void showImageSourceSheet();
    Q_INVOKABLE void pickImageFromCamera();
    Q_INVOKABLE void pickImageFromGallery();
    Q_INVOKABLE void clearPendingImage();

    void onClose() override;

    // The awaitable forms, for the steps above and for tests.
    QCoro::Task<> _loadPage();
    QCoro::Task<> _poll();
    QCoro::Task<> sendMessageTask();
    QCoro::Task<> retryMessageTask(QString id);
    QCoro::Task<> escalateTask();
    QCoro::Task<> _requestAiReply();
    QCoro::Task<> _pickImage(bool camera);
    // The chooser of the picture's source (the gallery only), then the pick.
    QCoro::Task<> imageSourceTask();
    QCoro::Task<> _connectSocket();
    void _handleSocketMessage(const QVariantMap &payload);
    void _handleSocketTicket(const QVariantMap &payload);

    static constexpr qint64 pollIntervalMs = 15000;
    static constexpr qint64 pageTimeoutMs = 25000;
    static constexpr qint64 aiReplyDelayMs = 2000;
    static constexpr int pickedImageSide = 1920;
    static constexpr int pickedImageQuality = 85;
    static constexpr int compressQuality = 70;
    static QStringList quickReplies();
    static inline const QString imageSourceSheet = QStringLiteral("SupportImageSourceSheet");

Q_SIGNALS:
    void messageChanged();
    void bannerChanged();
    void composerChanged();
    // The view scrolls to the newest end (animated).
    void scrollToNewestRequested();
    void olderPageFinished();

private:
    QList<MessageItem> _orderForDisplay(const std::optional<QList<MessageItem>> &list) const;
    void _syncFlags(const MessageClassModel &r);
    // `alsoShown`: ids drawn at once besides those the rule picks.
    void _applyResponse(const MessageClassModel &r, bool replace, bool historical = false,
                        const QSet<QString> &alsoShown = {});
    void _markNewForAnimation(const QList<MessageItem> &previous, const QList<MessageItem> &current);
    void _mergeNewestPage(const MessageClassModel &r, const QList<MessageItem> &incoming);
    void _scrollToNewest();
    QString _addOptimisticMessage(const std::optional<QString> &imagePath, const QString &text);
    void _applySendResult(const QString &localId, const MessageClassModel &r, bool sentText);
    void _markFailed(const QString &localId);
    void _scheduleAiReply();
    void _onComposerChanged();
    void startPollTimer();
    void stopPollTimer();
    void tearDownSocket();
    void showError(const QString &message);
    void setTypingRow();
    void rebuildMessage();

    std::shared_ptr<SupportUseCase> m_useCase;
    SupportMessageListModel m_list;
    MessageClassModel m_model;
    PageStatus m_pageStatus = PageStatus::loading;
    PageStatus m_escalateStatus = PageStatus::empty;
    bool m_escalateSuggested = false;
    bool m_escalated = false;
    bool m_awaitingAiReply = false;
    QString m_humanAgentSuggestion = MessageClassModel::defaultSuggestion();
    QString m_composer;
    QString m_pendingImagePath;
    int m_pageCounter = -1;
    ClockTimer m_pollTimer;
    bool m_polling = false;
    ClockTimer m_aiReplyTimer;
    QPointer<SupportSocketClient> m_socketClient;
    bool m_pollInFlight = false;
    bool m_generatingReply = false;
    bool m_aiReplyScheduled = false;
    bool m_started = false;
    bool m_closed = false;
    bool m_olderInFlight = false;
    int m_generation = 0;
    QSet<QString> m_shownIds;
};
