/*
 * Links the chat page to the shared assistant controller: the assistant's signals are passed on as
 * the page's own, and the getters read its state afresh on each call. onRoute() stores the opening
 * arguments, which _start() later uses, so the route has to arrive before the start. Work that
 * waits on the server or a dialog runs in coroutines, whose plain wrappers start them detached for
 * the view. Since page and assistant may go away during a wait, both are held through QPointer.
 */
#include "app/features/feature_ai_assistant/presentation/ai_chat_page_controller.h"

#include "app/core/services/seams_messages.h"
#include "app/core/utils/record_json.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QQuickWindow>

namespace {
const QString kChatLog = QStringLiteral("[AiChat] ");

std::optional<QString> textArgument(const QVariantMap &arguments, const QString &key)
{
    return RecordJson::textFormAt(arguments, key);
}
} // namespace

AiChatPageController::AiChatPageController(QObject *parent)
    : PageController(parent),
      m_assistant(AiAssistantController::ensureRegistered()),
      m_prompts(new MapListModel({QStringLiteral("text")}, this))
{
    // Without an assistant nothing is connected and the prompts stay empty; the getters and
    // actions test the pointer again for this case.
    if (!m_assistant)
        return;
    connect(m_assistant, &AiAssistantController::isSendingChanged, this, &AiChatPageController::sendingChanged);
    connect(m_assistant, &AiAssistantController::quotaChanged, this, &AiChatPageController::quotaChanged);
    connect(m_assistant->messages(), &CountedListModel::countChanged, this, &AiChatPageController::messageCountChanged);
    connect(m_assistant->suggestionsModel(), &QAbstractItemModel::modelReset, this, &AiChatPageController::updatePrompts);
    // Both selections feed one signal because showSelection() depends on the two together.
    for (MapListModel *selection : {m_assistant->selectedMoviesModel(), m_assistant->selectedImagesModel()})
        connect(selection, &CountedListModel::countChanged, this, &AiChatPageController::selectionChanged);
    // The connection above reacts only to later resets, so the first rows are filled here.
    updatePrompts();
}

void AiChatPageController::onRoute(const RouteEntry &route)
{
    // Given typed by the landing page; as a map when the page is opened by
    // its name with JSON arguments.
    if (route.arguments.metaType() == QMetaType::fromType<AiChatPageArguments>()) {
        // Arguments of any other type match neither branch and leave m_arguments as it was.
        m_arguments = route.arguments.value<AiChatPageArguments>();
    } else if (route.arguments.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = route.arguments.toMap();
        m_arguments.initialMessage = textArgument(map, QStringLiteral("initialMessage"));
        m_arguments.featureType = textArgument(map, QStringLiteral("featureType"));
    }
}

QString AiChatPageController::statusText() const
{
    return m_assistant && m_assistant->isSending() ? typingText : onlineText;
}

void AiChatPageController::updatePrompts()
{
    if (!m_assistant)
        return;
    const QStringList &suggestions = m_assistant->suggestions();
    // An empty server list falls back to the built-in prompts, so the rows follow whichever list
    // is in use at each reset.
    const QStringList &shown = suggestions.isEmpty() ? AiAssistantController::builtInPrompts() : suggestions;
    QList<QVariantMap> rows;
    for (const QString &prompt : shown)
        rows << QVariantMap{{QStringLiteral("text"), prompt}};
    m_prompts->setRows(rows);
}

// The welcome counts as one message, so the prompts go once a second one is added.
bool AiChatPageController::showPrompts() const { return m_assistant && m_assistant->messages()->count() <= 1; }

bool AiChatPageController::showSelection() const
{
    return m_assistant && (!m_assistant->selectedMovies().isEmpty() || !m_assistant->selectedImages().isEmpty());
}

bool AiChatPageController::showLowBanner() const
{
    // A quota both low and depleted shows no banner.
    return m_assistant && m_assistant->quota().isLow && !m_assistant->quota().isDepleted;
}

bool AiChatPageController::showComposer() const { return m_assistant && m_assistant->quota().canSend; }

// Only a limit of exactly 0 hides the button: -1 and 100 both show it. panelMessage() turns on the
// same test.
bool AiChatPageController::panelShowsBuyTokens() const { return m_assistant && m_assistant->quota().limit != 0; }

QString AiChatPageController::panelMessage() const
{
    return m_assistant && m_assistant->quota().limit == 0 ? notInPlanPanelText : QString();
}

void AiChatPageController::start() { startDetached(_start(), kChatLog + QStringLiteral("start")); }

void AiChatPageController::startAfterFirstFrame(QQuickItem *view)
{
    // The frame callback is tied to the window, not to the page, so it can fire after the page is
    // destroyed; the QPointer turns that into a no-op.
    QPointer<AiChatPageController> self(this);
    const auto afterNextFrame = [self](QQuickWindow *window) {
        // With a threaded render loop frameSwapped comes from the render thread. Having the window
        // as context brings the call back to the window's own thread.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [self] {
                if (self)
                    self->start();
            },
            Qt::SingleShotConnection);
        // An idle window draws no frames, so one is requested; otherwise the signal might not
        // come.
        window->update();
    };
    if (!view) {
        start();
        return;
    }
    if (QQuickWindow *window = view->window()) {
        afterNextFrame(window);
        return;
    }
    // The view is not in a window yet, so the wait begins when it gets one.
    connect(
        view, &QQuickItem::windowChanged, this,
        [afterNextFrame](QQuickWindow *window) {
            if (window)
                afterNextFrame(window);
        },
        Qt::SingleShotConnection);
}

QCoro::Task<> AiChatPageController::_start()
{
    // Once per page, however often the view asks.
    if (m_started || !m_assistant)
        co_return;
    // Set before the first co_await, so a second call made during the quota refresh returns at
    // once.
    m_started = true;
    QPointer<AiChatPageController> self(this);
    QPointer<AiAssistantController> assistant = m_assistant;
    co_await assistant->refreshQuota(true);
    // Members may be read after the wait only once the page is known to be alive.
    if (!self || !assistant)
        co_return;
    const QString message = m_arguments.initialMessage.value_or(QString());
    // Trimming serves the blank test only; the message itself is sent as given, unlike in
    // _sendMessage().
    if (message.trimmed().isEmpty())
        co_return;
    // Stays unset without a feature type, so no empty map is passed.
    std::optional<QVariantMap> metadata;
    if (m_arguments.featureType)
        metadata = QVariantMap{{QStringLiteral("feature_type"), *m_arguments.featureType}};
    startDetached(assistant->sendMessage(message, metadata), kChatLog + QStringLiteral("first message"));
}

bool AiChatPageController::_sendMessage(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !m_assistant)
        return false;
    m_assistant->send(trimmed);
    return true;
}

void AiChatPageController::sendSuggestion(int index)
{
    startDetached(_sendSuggestion(index), kChatLog + QStringLiteral("suggestion"));
}

QCoro::Task<> AiChatPageController::_sendSuggestion(int index)
{
    // The index comes from the view and may not match the current rows, so it is checked before
    // use.
    if (!m_assistant || index < 0 || index >= m_prompts->count())
        co_return;
    QPointer<AiChatPageController> self(this);
    QPointer<AiAssistantController> assistant = m_assistant;
    // Copied before the wait, because updatePrompts() may replace the rows while the message is
    // being sent.
    const QString prompt = m_prompts->get(index).value(QStringLiteral("text")).toString();
    setPendingSuggestionIndex(index);
    co_await assistant->sendMessage(prompt);
    // The mark is cleared when the send ends, unless the page has gone by then.
    if (self)
        setPendingSuggestionIndex(-1);
}

void AiChatPageController::setPendingSuggestionIndex(int index)
{
    if (_pendingSuggestionIndex == index)
        return;
    _pendingSuggestionIndex = index;
    Q_EMIT pendingSuggestionIndexChanged();
}

void AiChatPageController::confirmClearChat() { startDetached(_confirmClearChat(), kChatLog + QStringLiteral("clear")); }

QCoro::Task<> AiChatPageController::_confirmClearChat()
{
    DialogPresenter *dialogs = findSeam<DialogPresenter>();
    // With no presenter to ask, the chat is kept.
    if (!dialogs)
        co_return;
    QPointer<AiAssistantController> assistant = m_assistant;
    const QVariantMap properties;
    const QVariant answer = co_await dialogs->showDialog(clearDialog, properties);
    // Only a real boolean true clears the chat. toBool() alone would also accept a string such as
    // "no". The page is not touched after the wait, so only the assistant needs checking.
    if (assistant && answer.typeId() == QMetaType::Bool && answer.toBool())
        assistant->clearChat();
}
