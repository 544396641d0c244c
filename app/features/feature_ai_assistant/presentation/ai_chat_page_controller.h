#pragma once

#include "app/core/models/map_list_model.h"
#include "app/features/feature_ai_assistant/presentation/ai_assistant_controller.h"
#include "app/features/feature_ai_assistant/presentation/ai_navigation.h"
#include "toolkit/page_controller.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

// The assistant's chat page: the registered conversation, the prompts
// offered while it holds only its welcome, the composer or the depleted
// panel, and the first message it was opened with, sent once it shows.
class AiChatPageController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AiAssistantController *assistant READ assistant CONSTANT)
    // "در حال تایپ..." while an answer comes, else "آنلاین".
    Q_PROPERTY(QString statusText READ statusText NOTIFY sendingChanged)
    // Rows "text": the server's prompts, or the built-in ones while it has
    // none.
    Q_PROPERTY(MapListModel *prompts READ prompts CONSTANT)
    Q_PROPERTY(bool showPrompts READ showPrompts NOTIFY messageCountChanged)
    // The prompt being sent; -1 when none.
    Q_PROPERTY(int pendingSuggestionIndex READ pendingSuggestionIndex NOTIFY pendingSuggestionIndexChanged)
    Q_PROPERTY(bool showSelection READ showSelection NOTIFY selectionChanged)
    Q_PROPERTY(bool showLowBanner READ showLowBanner NOTIFY quotaChanged)
    Q_PROPERTY(bool showComposer READ showComposer NOTIFY quotaChanged)
    Q_PROPERTY(bool panelShowsBuyTokens READ panelShowsBuyTokens NOTIFY quotaChanged)
    // Empty for the panel's own text.
    Q_PROPERTY(QString panelMessage READ panelMessage NOTIFY quotaChanged)

public:
    static inline const QString typingText = QStringLiteral("در حال تایپ...");
    static inline const QString onlineText = QStringLiteral("آنلاین");
    static inline const QString notInPlanPanelText =
        QStringLiteral("پلن فعلی شما شامل توکن دستیار نیست. برای استفاده، اشتراک را ارتقا دهید یا توکن بخرید.");
    static inline const QString clearDialog = QStringLiteral("AiClearChatDialog");

    explicit AiChatPageController(QObject *parent = nullptr);

    const AiChatPageArguments &arguments() const { return m_arguments; }
    AiAssistantController *assistant() const { return m_assistant; }
    QString statusText() const;
    MapListModel *prompts() const { return m_prompts; }
    bool showPrompts() const;
    int pendingSuggestionIndex() const { return _pendingSuggestionIndex; }
    bool showSelection() const;
    bool showLowBanner() const;
    bool showComposer() const;
    bool panelShowsBuyTokens() const;
    QString panelMessage() const;

    // After the first frame: the quota from the server, then the first
    // message when there is one.
    QCoro::Task<> _start();
    Q_INVOKABLE void start();
    // start() once the window showing `view` has drawn its next frame.
    Q_INVOKABLE void startAfterFirstFrame(QQuickItem *view);
    // The composer's text, trimmed; blank sends nothing. Answers whether
    // the text went (the field is then emptied), even when a send still
    // running drops it.
    Q_INVOKABLE bool _sendMessage(const QString &text);
    QCoro::Task<> _sendSuggestion(int index);
    Q_INVOKABLE void sendSuggestion(int index);
    QCoro::Task<> _confirmClearChat();
    Q_INVOKABLE void confirmClearChat();

Q_SIGNALS:
    void sendingChanged();
    void messageCountChanged();
    void pendingSuggestionIndexChanged();
    void selectionChanged();
    void quotaChanged();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    void updatePrompts();
    void setPendingSuggestionIndex(int index);

    QPointer<AiAssistantController> m_assistant;
    AiChatPageArguments m_arguments;
    MapListModel *m_prompts;
    int _pendingSuggestionIndex = -1;
    bool m_started = false;
};
