/*
 * Runs the assistant's conversation and keeps its messages, selections, suggestions and quota in
 * step with the list models and signals the views read. ensureRegistered() creates the controller
 * and starts it. sendMessage() then refreshes the quota, appends the user's message and an empty
 * placeholder, streams tokens into the placeholder, and finally replaces it with the full answer
 * or removes it in favour of a notice. The placeholder's id ties these steps together, and
 * m_isSending admits one send at a time. The controller may be destroyed while a coroutine is
 * suspended, hence the QPointer checks after resuming.
 */
#include "app/features/feature_ai_assistant/presentation/ai_assistant_controller.h"

#include "app/core/api/v2_auth_service.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/local_store.h"
#include "app/core/utils/record_json.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_ai_assistant/presentation/ai_navigation.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QUrl>

using namespace RecordJson;

namespace {
const QString kAssistantLog = QStringLiteral("[AiAssistant] ");

// Reduces each title to the three texts the model shows, with "id" renamed to "movieId". The full
// maps stay in m_selectedMovies, which feeds the request and the message's metadata.
QList<QVariantMap> movieRows(const QList<QVariantMap> &movies)
{
    QList<QVariantMap> rows;
    for (const QVariantMap &movie : movies) {
        rows << QVariantMap{{QStringLiteral("movieId"), textFormAt(movie, QStringLiteral("id")).value_or(QString())},
                            {QStringLiteral("thumbnail_1x"),
                             textFormAt(movie, QStringLiteral("thumbnail_1x")).value_or(QString())},
                            {QStringLiteral("title"), textFormAt(movie, QStringLiteral("title")).value_or(QString())}};
    }
    return rows;
}

QList<QVariantMap> textRows(const QStringList &texts, const QString &key)
{
    QList<QVariantMap> rows;
    for (const QString &text : texts)
        rows << QVariantMap{{key, text}};
    return rows;
}

QList<QVariantMap> imageRows(const QStringList &paths)
{
    QList<QVariantMap> rows;
    for (const QString &path : paths)
        rows << QVariantMap{{QStringLiteral("path"), path}, {QStringLiteral("source"), QUrl::fromLocalFile(path).toString()}};
    return rows;
}

MySnackBar::Options snackOptions(const QString &title, AlertMode mode, qint64 durationMs)
{
    MySnackBar::Options options;
    options.title = title;
    options.mode = mode;
    options.durationMs = durationMs;
    return options;
}
} // namespace

const QStringList &AiAssistantController::builtInPrompts()
{
    static const QStringList prompts = {
        QStringLiteral("حالم گرفته‌ست، یه فیلم خوب پیشنهاد بده"),
        QStringLiteral("یه فیلم اکشن هیجان‌انگیز برای امشب"),
        QStringLiteral("۴۵ دقیقه وقت دارم، چی ببینم؟"),
        QStringLiteral("فیلم‌های مشابه اینتراستلار"),
    };
    return prompts;
}

// The quota starts from the stored counters, so the views have a usable record before any request
// has finished. The models are children of the controller and are destroyed with it.
AiAssistantController::AiAssistantController(QObject *parent)
    : QObject(parent),
      m_messages(new AiMessageListModel(this)),
      m_selectedMoviesModel(new MapListModel(
          {QStringLiteral("movieId"), QStringLiteral("thumbnail_1x"), QStringLiteral("title")}, this)),
      m_selectedImagesModel(new MapListModel({QStringLiteral("path"), QStringLiteral("source")}, this)),
      m_suggestionsModel(new MapListModel({QStringLiteral("text")}, this)),
      m_quota(computeAiTokenQuota())
{
    // The registry owns the controller; QML only reads it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

AiAssistantController *AiAssistantController::ensureRegistered()
{
    ControllerRegistry &registry = ControllerRegistry::instance();
    if (auto *registered = registry.find<AiAssistantController>())
        return registered;
    // Registered before it is started, so a lookup made while start() runs finds this instance and
    // does not create a second one.
    auto *controller = registry.put(new AiAssistantController());
    controller->start();
    return controller;
}

void AiAssistantController::start()
{
    // The welcome comes first and needs no network. The two loads run detached, so neither waits
    // for the other and a slow one does not hold up the conversation.
    appendWelcome();
    startDetached(loadSuggestedPrompts(), kAssistantLog + QStringLiteral("suggested prompts"));
    startDetached(refreshQuota(true), kAssistantLog + QStringLiteral("quota"));
}

void AiAssistantController::appendWelcome()
{
    m_messages->append(AiMessage::create(welcomeText, false, AiMessageType::text));
}

// The list and its model change together here; assigning m_selectedMovies directly would leave the
// views with old rows. The setters for images and suggestions keep the same rule.
void AiAssistantController::setSelectedMovies(QList<QVariantMap> movies)
{
    m_selectedMovies = std::move(movies);
    m_selectedMoviesModel->setRows(movieRows(m_selectedMovies));
}

void AiAssistantController::setSelectedImages(QStringList paths)
{
    m_selectedImages = std::move(paths);
    m_selectedImagesModel->setRows(imageRows(m_selectedImages));
}

void AiAssistantController::setSuggestions(QStringList prompts)
{
    m_suggestions = std::move(prompts);
    m_suggestionsModel->setRows(textRows(m_suggestions, QStringLiteral("text")));
}

void AiAssistantController::setSending(bool sending)
{
    if (m_isSending == sending)
        return;
    m_isSending = sending;
    Q_EMIT isSendingChanged();
}

void AiAssistantController::setQuota(const AiTokenQuota &quota)
{
    // An equal record emits nothing, so repeated refreshes do not make the bindings evaluate
    // again.
    if (m_quota == quota)
        return;
    m_quota = quota;
    Q_EMIT quotaChanged();
}

void AiAssistantController::setCurrentFeatureType(std::optional<QString> type)
{
    if (m_currentFeatureType == type)
        return;
    m_currentFeatureType = std::move(type);
    Q_EMIT currentFeatureTypeChanged();
}

QVariantList AiAssistantController::historyOf(const QList<AiMessage> &messages)
{
    QVariantList history;
    for (const AiMessage &message : messages) {
        // Placeholders for loading and error notices are shown to the user but are not turns of
        // the conversation, so they are not sent.
        if (message.type == AiMessageType::loading || message.type == AiMessageType::error
            || message.id == QLatin1String("loading"))
            continue;
        const QString content = message.content.trimmed();
        // This also drops an answer that has not received any token yet.
        if (content.isEmpty())
            continue;
        history << QVariantMap{{QStringLiteral("role"), message.isUser ? QStringLiteral("user") : QStringLiteral("assistant")},
                               {QStringLiteral("content"), content}};
    }
    // Cut after the filtering, so that skipped messages do not use up the limit, and cut from the
    // front, so that the newest turns stay. If historyLength were 3, the turns a, b, c, d, e would
    // leave c, d, e.
    if (history.size() > historyLength)
        history = history.mid(history.size() - historyLength);
    return history;
}

void AiAssistantController::send(const QString &text) { startDetached(sendMessage(text), kAssistantLog + QStringLiteral("send")); }

QCoro::Task<> AiAssistantController::sendMessage(QString text, std::optional<QVariantMap> metadata)
{
    const QString trimmed = text.trimmed();
    // Blank text is accepted when a title or an image is selected. The bubble then shows
    // photoSentText, while the request carries the text as it was given.
    if (trimmed.isEmpty() && m_selectedImages.isEmpty() && m_selectedMovies.isEmpty())
        co_return;
    if (m_isSending)
        co_return;
    QPointer<AiAssistantController> self(this);
    // Set before the first suspension, so a second send that arrives during the quota refresh is
    // turned away by the check above.
    setSending(true);
    co_await refreshQuota(true);
    if (!self)
        co_return;
    // Decided on the counters just refreshed and before the user's message is appended, so a
    // blocked send leaves the selection in place for another try.
    if (!m_quota.canSend) {
        reactToBlockedSend();
        setSending(false);
        co_return;
    }

    std::optional<QString> featureType = m_currentFeatureType;
    const QString featureKey = QStringLiteral("feature_type");
    // A feature named in the metadata also becomes the current one, so later messages carry it
    // until another is named or the chat is cleared.
    if (metadata && isPresent(*metadata, featureKey)) {
        featureType = textFormAt(*metadata, featureKey);
        setCurrentFeatureType(featureType);
    }
    // Taken before the new message is appended, because that message travels separately and would
    // otherwise be sent twice.
    const QVariantList history = historyOf(m_messages->messages());

    // The message gets its own copy of the selection, since a finished answer clears the selected
    // titles and images.
    QVariantMap userMetadata = metadata.value_or(QVariantMap());
    if (!m_selectedMovies.isEmpty()) {
        QVariantList movies;
        for (const QVariantMap &movie : m_selectedMovies)
            movies << movie;
        userMetadata.insert(QStringLiteral("movies"), movies);
    }
    if (!m_selectedImages.isEmpty())
        userMetadata.insert(QStringLiteral("images"), QVariant(m_selectedImages));
    m_messages->append(AiMessage::create(trimmed.isEmpty() ? photoSentText : trimmed, true, AiMessageType::text,
                                         userMetadata));
    const AiMessage placeholder = AiMessage::create(QString(), false, AiMessageType::movieRecommendation);
    const QString placeholderId = placeholder.id;
    m_messages->append(placeholder);

    // Each token grows the placeholder, found by id: a cleared conversation
    // drops the rest of the answer.
    const QPointer<AiMessageListModel> model = m_messages;
    const AiReplyRequest::TokenCallback onToken = [model, placeholderId](const QString &token) {
        if (!model)
            return;
        const int row = model->indexOf(placeholderId);
        if (row >= 0)
            model->appendContent(row, token);
    };
    // The service and the titles are copied, so the request does not reach into the controller
    // while suspended and is not affected by a selection changed meanwhile.
    V2AiAssistantService service = m_service;
    const QList<QVariantMap> movies = m_selectedMovies;
    // The outcome is noted here and handled after the try block, because a catch handler may not
    // contain co_await. If both stay empty, an unexpected failure was logged and the generic error
    // text is shown.
    std::optional<AiChatResult> result;
    std::optional<ApiException> refusal;
    try {
        AiChatResult answer = co_await AiReplyRequest::_requestReply(service, text, featureType, history, movies, onToken);
        result = std::move(answer);
    } catch (const ApiException &error) {
        refusal = error;
    } catch (...) {
        logWarning(kAssistantLog + QStringLiteral("send failed: ") + describeException(std::current_exception()));
    }
    if (!self)
        co_return;

    // A failure in the follow-up steps must still reset the sending flag; left set, it would turn
    // away every later send.
    try {
        if (result) {
            // Only a finished answer clears the selection; a failed request leaves it for another
            // try.
            setSelectedImages({});
            setSelectedMovies({});
            if (result->quota.isValid())
                co_await applyAiUsageSnapshot(result->quota);
            co_await refreshQuota(false);
            if (!self)
                co_return;
            // Looked up only now, because the list may have changed during the awaits. With no row
            // left, the chat was cleared and the answer is dropped, though its usage has already
            // been applied.
            const int row = m_messages->indexOf(placeholderId);
            if (row >= 0)
                m_messages->replace(row, finalAnswer(placeholderId, *result, featureType));
        } else {
            const int row = m_messages->indexOf(placeholderId);
            // A conversation cleared meanwhile takes no message about it.
            if (row >= 0) {
                // Any part of the answer already streamed goes with the placeholder; the notice is
                // then appended at the end.
                m_messages->removeAt(row);
                if (refusal)
                    co_await handleRefusal(*refusal);
                else
                    m_messages->append(AiMessage::create(genericErrorText, false, AiMessageType::error));
            } else if (refusal) {
                // The refusal may mean that the tokens ran out, so the quota is recomputed even
                // though no notice is shown.
                co_await refreshQuota(false);
            }
        }
    } catch (...) {
        if (self)
            setSending(false);
        throw;
    }
    if (self)
        setSending(false);
}

AiMessage AiAssistantController::finalAnswer(const QString &id, const AiChatResult &result,
                                             const std::optional<QString> &featureType) const
{
    QVariantMap metadata{
        {QStringLiteral("data"), result.cardMaps()},
        {QStringLiteral("next_answer"), result.nextAnswer},
        {QStringLiteral("feature_type"), featureType ? QVariant(*featureType) : QVariant::fromValue(nullptr)},
    };
    // The optional keys are left out when there is nothing to say, whereas "feature_type" is
    // present in either case and null when no feature is set.
    if (result.tokensConsumed.isValid())
        metadata.insert(QStringLiteral("tokens_consumed"), result.tokensConsumed);
    if (isBooleanTrue(result.fromCache))
        metadata.insert(QStringLiteral("from_cache"), true);
    // sendFeedback() reads this key to name the answer by the server's id.
    if (result.messageId)
        metadata.insert(QStringLiteral("message_id"), *result.messageId);
    AiMessage answer = AiMessage::create(result.message.trimmed().isEmpty() ? emptyAnswerText : result.message, false,
                                         AiMessageType::movieRecommendation, metadata);
    // create() has just made a new id. Putting the placeholder's back keeps the message's identity
    // across the replacement, so lookups by the old id still find it.
    answer.id = id;
    return answer;
}

QCoro::Task<> AiAssistantController::handleRefusal(ApiException refusal)
{
    QPointer<AiAssistantController> self(this);
    // Recomputed before the notice appears, from the stored counters only, so the notice does not
    // wait for another usage request.
    co_await refreshQuota(false);
    if (!self)
        co_return;
    switch (refusal.statusCode()) {
    // This includes the 403 answers that _mapRequestError() reported as missing credit.
    case 402:
        addCreditNotice();
        break;
    case 403:
        addSubscriptionNotice();
        break;
    default:
        m_messages->append(AiMessage::create(refusal.message(), false, AiMessageType::error));
        break;
    }
}

void AiAssistantController::reactToBlockedSend()
{
    // One credit or subscription notice in the conversation is enough: while it is there, further
    // blocked sends only show a snack. Clearing the chat removes it, so the next blocked send adds
    // a new one.
    for (const AiMessage &message : m_messages->messages()) {
        const QString action = message.action();
        if (action == creditAction || action == subscriptionAction) {
            MySnackBar::show(blockedSnackText, snackOptions(tokensFinishedTitle, AlertMode::warning, blockedSnackMs));
            return;
        }
    }
    addCreditNotice();
}

void AiAssistantController::addCreditNotice()
{
    // The action in the metadata is how reactToBlockedSend() recognises this notice later.
    m_messages->append(AiMessage::create(creditNoticeText, false, AiMessageType::error,
                                         QVariantMap{{QStringLiteral("action"), creditAction}}));
    MySnackBar::Options options = snackOptions(tokensFinishedTitle, AlertMode::warning, noticeSnackMs);
    options.actionLabel = buyTokensLabel;
    // The snack is gone by the time its action runs.
    options.onAction = [] { AiNavigation::openCreditPurchase(); };
    MySnackBar::show(creditSnackText, std::move(options));
}

void AiAssistantController::addSubscriptionNotice()
{
    // Carries its own action, which also keeps a later blocked send from adding a credit notice
    // below it.
    m_messages->append(AiMessage::create(subscriptionNoticeText, false, AiMessageType::error,
                                         QVariantMap{{QStringLiteral("action"), subscriptionAction}}));
    MySnackBar::show(subscriptionSnackText, snackOptions(subscriptionTitle, AlertMode::warning, noticeSnackMs));
}

void AiAssistantController::clearChat()
{
    // A running send loses its placeholder here, so its remaining tokens and its answer find no
    // row and are dropped. The sending flag is not reset, so a new message is turned away until
    // that send has ended.
    m_messages->setMessages({});
    setSelectedMovies({});
    setSelectedImages({});
    setCurrentFeatureType(std::nullopt);
    appendWelcome();
}

void AiAssistantController::clearSelectedMovies() { setSelectedMovies({}); }

void AiAssistantController::clearSelectedImages() { setSelectedImages({}); }

void AiAssistantController::removeSelectedMovie(const QString &id)
{
    QList<QVariantMap> kept;
    for (const QVariantMap &movie : m_selectedMovies) {
        // Compared as text, the same form in which movieRows() hands out the id. Every title with
        // this id is removed, and an empty id matches the titles that have none.
        if (textFormAt(movie, QStringLiteral("id")).value_or(QString()) != id)
            kept << movie;
    }
    setSelectedMovies(kept);
}

void AiAssistantController::removeSelectedImage(const QString &path)
{
    QStringList kept = m_selectedImages;
    kept.removeAll(path);
    setSelectedImages(kept);
}

QCoro::Task<> AiAssistantController::loadSuggestedPrompts()
{
    if (!useV2Api()) {
        setSuggestions(builtInPrompts());
        co_return;
    }
    QPointer<AiAssistantController> self(this);
    V2AiAssistantService service = m_service;
    QStringList prompts;
    // A failed request and an empty list end the same way, with the built-in prompts, so the
    // failure is only logged.
    try {
        prompts = co_await service.fetchSuggestions();
    } catch (...) {
        logWarning(kAssistantLog + QStringLiteral("suggestions: ") + describeException(std::current_exception()));
    }
    if (self)
        setSuggestions(prompts.isEmpty() ? builtInPrompts() : prompts);
}

QCoro::Task<> AiAssistantController::refreshQuota(bool fetchRemote)
{
    QPointer<AiAssistantController> self(this);
    // The server's usage is written to the store first, and the record is then computed from the
    // store; without a fetch only the second step runs. A failed usage request does not reach the
    // caller.
    if (useV2Api() && fetchRemote) {
        V2AiAssistantService service = m_service;
        // Carries the failure out of the handler, where co_await is not allowed, so that the
        // subscription sync can serve as the second source.
        bool failed = false;
        try {
            const std::optional<QVariantMap> usage = co_await service.fetchUsage();
            // No usage is not a failure: the stored counters stay as they are and no sync follows.
            if (usage)
                co_await applyAiUsageSnapshot(*usage);
        } catch (...) {
            logWarning(kAssistantLog + QStringLiteral("usage: ") + describeException(std::current_exception()));
            failed = true;
        }
        if (failed)
            co_await V2AuthService::syncSubscription();
    }
    if (self)
        setQuota(computeAiTokenQuota());
}

QCoro::Task<> AiAssistantController::sendFeedback(QString messageId, bool isPositive)
{
    if (!useV2Api())
        co_return;
    // The answer's own id on the server, when its done event named one.
    QString sentId = messageId;
    // The caller passes the conversation's own message id. If the row is gone or its answer
    // carries no server id, that id is sent as given.
    const int row = m_messages->indexOf(messageId);
    if (row >= 0) {
        const AiMessage &message = m_messages->messages().at(row);
        if (message.metadata) {
            const QString serverId = textFormAt(*message.metadata, QStringLiteral("message_id")).value_or(QString());
            if (!serverId.isEmpty())
                sentId = serverId;
        }
    }
    V2AiAssistantService service = m_service;
    const std::optional<QString> featureType = m_currentFeatureType;
    try {
        co_await service.sendFeedback(sentId, isPositive, featureType);
    } catch (...) {
        logWarning(kAssistantLog + QStringLiteral("feedback: ") + describeException(std::current_exception()));
        // Without this return, the thanks below would also be shown for feedback that was not
        // delivered.
        co_return;
    }
    MySnackBar::show(isPositive ? positiveFeedbackText : negativeFeedbackText,
                     snackOptions(QString(), AlertMode::success, feedbackSnackMs));
}

void AiAssistantController::giveFeedback(const QString &messageId, bool isPositive)
{
    startDetached(sendFeedback(messageId, isPositive), kAssistantLog + QStringLiteral("feedback"));
}

void AiAssistantController::copyMessage(const QString &content)
{
    // Only a GUI application has a clipboard.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(content);
    MySnackBar::show(copiedText, snackOptions(QString(), AlertMode::success, copiedSnackMs));
}
