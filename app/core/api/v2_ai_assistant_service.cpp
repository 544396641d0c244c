/*
 * Sends the AI assistant's and the support chat's requests as coroutines and turns the JSON
 * answers into Qt values. For a streamed chat answer, bytes pass through one UTF-8 decoder into
 * ServerSentEventBuffer, and dispatch turns the payloads it hands back into callback calls. The
 * support requests await ready() before they touch the client, while the assistant requests use
 * the client as it stands. Neither service keeps state between calls: the decoder and the event
 * buffer belong to a single streamChat call.
 */
#include "app/core/api/v2_ai_assistant_service.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_service_support.h"
#include "platform/http_transport.h"
#include "platform/json_value.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>

using namespace RecordJson;
using namespace V2Services;

namespace {
const QString kAi = QStringLiteral("V2AiAssistantService");
const QString kSupport = QStringLiteral("V2SupportService");
// Shared by the GET that reads messages and the POSTs that add one, with or without an image.
const QString kActiveMessages = QStringLiteral("/support/tickets/active/messages");

// Hands one event payload to its callback; anything that is not a JSON
// object is skipped.
void dispatch(const QString &payload, const V2AiAssistantService::TokenCallback &onToken,
              const V2AiAssistantService::DoneCallback &onDone, const V2AiAssistantService::ErrorCallback &onError)
{
    const std::optional<QVariant> decoded = JsonValue::decode(payload.toUtf8());
    if (!decoded || kindOf(*decoded) != Kind::Map)
        return;
    const QVariantMap event = decoded->toMap();
    // A missing type becomes an empty string, which matches none of the branches below, so such an
    // event is dropped like an unknown one.
    const QString type = textFormAt(event, QStringLiteral("type")).value_or(QString());
    if (type == QLatin1String("token")) {
        // Each callback may be empty and is tested first, because calling an empty std::function
        // throws. A token event without content still reaches the callback, with an empty string.
        if (onToken)
            onToken(textFormAt(event, QStringLiteral("content")).value_or(QString()));
    } else if (type == QLatin1String("done")) {
        if (onDone)
            onDone(event);
    } else if (type == QLatin1String("error")) {
        if (onError)
            onError(AiStreamError::fromEvent(event));
    }
}
// Reads the prompts list of an already checked answer object. A missing or differently typed value
// gives an empty list instead of an error.
QStringList promptsOf(const QVariantMap &answer)
{
    const QVariant prompts = answer.value(QStringLiteral("prompts"));
    QStringList texts;
    if (kindOf(prompts) != Kind::List)
        return texts;
    for (const QVariant &prompt : prompts.toList()) {
        // Elements without a text form are skipped, so the result can be shorter than the server's
        // list.
        if (const std::optional<QString> text = textForm(prompt))
            texts << *text;
    }
    return texts;
}

// Accepts a bare list or a list wrapped in an object. Both [{"id":1}] and {"packages":[{"id":1}]}
// give one package; a scalar or null answer gives none.
QList<QVariantMap> packagesOf(const QVariant &answer)
{
    QVariant list;
    if (kindOf(answer) == Kind::List)
        list = answer;
    else if (kindOf(answer) == Kind::Map)
        list = firstPresent(answer.toMap(), {"data", "packages", "items"});
    QList<QVariantMap> packages;
    // Also covers a wrapper that has none of the three keys, or whose first present one is not a
    // list.
    if (kindOf(list) != Kind::List)
        return packages;
    for (const QVariant &element : list.toList()) {
        if (kindOf(element) == Kind::Map)
            packages.append(element.toMap());
    }
    return packages;
}
} // namespace

// Network chunks can end anywhere, so text is collected until a blank line closes an event. With
// "data: {}\n\ndata: {" added to an empty buffer, the call returns "{}" and keeps "data: {" for
// the next call.
QStringList ServerSentEventBuffer::append(const QString &text)
{
    m_buffer += text;
    // A "\r" that ends a line goes; one at the very end waits for what
    // follows it.
    m_buffer.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList payloads;
    qsizetype end = m_buffer.indexOf(QStringLiteral("\n\n"));
    while (end >= 0) {
        // The block is cut out together with its two line feeds (end + 2), so the next search
        // starts at the following event.
        const QString block = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        for (const QString &line : block.split(QLatin1Char('\n'))) {
            // Other fields of an event, such as "event:" or "id:", and comment lines are ignored.
            if (!line.startsWith(QLatin1String("data:")))
                continue;
            // Five is the length of "data:". Trimming makes the space after the colon optional.
            const QString payload = line.mid(5).trimmed();
            if (!payload.isEmpty())
                payloads << payload;
        }
        end = m_buffer.indexOf(QStringLiteral("\n\n"));
    }
    return payloads;
}


// Callbacks run inside this coroutine, between two reads, so a slow callback delays the next
// chunk. The task finishes when the stream ends, not when a done event arrives.
QCoro::Task<> V2AiAssistantService::streamChat(QString message, std::optional<QString> featureType,
                                               QVariantList movieIds, QVariantList history, TokenCallback onToken,
                                               DoneCallback onDone, ErrorCallback onError)
{
    // The post goes through the HTTP client itself because it needs its own RequestOptions for the
    // streamed answer.
    const HttpClient http = apiClient().httpClient();
    QJsonObject body{{QStringLiteral("message"), message}};
    // Optional parts are left out of the body altogether rather than sent as null or as empty
    // lists.
    if (featureType)
        body.insert(QStringLiteral("feature_type"), *featureType);
    if (!movieIds.isEmpty())
        body.insert(QStringLiteral("movie_ids"), QJsonArray::fromVariantList(movieIds));
    if (!history.isEmpty())
        body.insert(QStringLiteral("history"), QJsonArray::fromVariantList(history));

    RequestOptions options;
    options.headers.set(QStringLiteral("Accept"), QStringLiteral("text/event-stream"));
    options.responseType = ResponseType::stream;
    options.receiveTimeoutMs = streamReceiveTimeoutMs;
    const RequestBody request = RequestBody::json(body);
    const HttpResponse response = co_await http.post(QStringLiteral("/ai/chat/stream"), request, options);
    const std::shared_ptr<HttpBodyStream> stream = response.stream;
    // An answer without a body stream is reported through onError and ends the call normally; it
    // does not throw.
    if (!stream) {
        if (onError) {
            AiStreamError error;
            error.message = noStreamMessage();
            onError(error);
        }
        co_return;
    }

    // One decoder for the whole stream, so a character split between two
    // chunks comes out whole; malformed bytes become U+FFFD.
    QStringDecoder decoder(QStringDecoder::Utf8);
    ServerSentEventBuffer events;
    for (;;) {
        std::optional<QByteArray> chunk;
        // The exception is carried out of the handler so that the stream is closed before the same
        // exception goes on to the caller. Events dispatched before the failure have already
        // reached their callbacks.
        std::exception_ptr failure;
        try {
            chunk = co_await stream->next();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            stream->close();
            std::rethrow_exception(failure);
        }
        // No chunk means the end of the stream. Text still waiting for its blank line is discarded
        // with the buffer.
        if (!chunk)
            break;
        // One chunk can complete no event, one or several; they are dispatched in the order they
        // arrived.
        const QStringList payloads = events.append(decoder.decode(*chunk));
        for (const QString &payload : payloads)
            dispatch(payload, onToken, onDone, onError);
    }
}

// The answer itself must be an object, whereas a missing quota is an ordinary result and gives
// nullopt.
QCoro::Task<std::optional<QVariantMap>> V2AiAssistantService::fetchUsage()
{
    const QString path = QStringLiteral("/ai/usage");
    const HttpResponse response = co_await apiClient().get(path);
    const QVariantMap answer = requireObject(response.data, kAi, path);
    const QVariant quota = answer.value(QStringLiteral("quota"));
    if (kindOf(quota) != Kind::Map)
        co_return std::nullopt;
    co_return quota.toMap();
}

// The answer's content is ignored, but a failed post still reaches the caller.
QCoro::Task<> V2AiAssistantService::sendFeedback(QString messageId, bool isPositive, std::optional<QString> featureType)
{
    QJsonObject body{{QStringLiteral("message_id"), messageId}, {QStringLiteral("is_positive"), isPositive}};
    if (featureType)
        body.insert(QStringLiteral("feature_type"), *featureType);
    co_await apiClient().post(QStringLiteral("/ai/feedback"), body);
}

QCoro::Task<QStringList> V2AiAssistantService::fetchSuggestions()
{
    const QString path = QStringLiteral("/ai/suggestions");
    const HttpResponse response = co_await apiClient().get(path);
    const QVariant answer = response.data;
    co_return promptsOf(requireObject(answer, kAi, path));
}

QCoro::Task<QList<QVariantMap>> V2AiAssistantService::fetchCreditPackages()
{
    // The answer is not passed through requireObject, since packagesOf also takes a bare list.
    const HttpResponse response = co_await apiClient().get(QStringLiteral("/ai/credit-packages"));
    const QVariant answer = response.data;
    co_return packagesOf(answer);
}

QCoro::Task<QVariantMap> V2AiAssistantService::purchaseCredit(QString creditPackageId)
{
    const QString path = QStringLiteral("/ai/credit/purchase");
    const QJsonObject body{{QStringLiteral("credit_package_id"), creditPackageId}};
    const HttpResponse response = co_await apiClient().post(path, body);
    co_return requireObject(response.data, kAi, path);
}


// init() comes first, since the base URL is refreshed on the client it prepares. A failure in
// either step ends the calling request before anything is sent.
QCoro::Task<> V2SupportService::ready()
{
    co_await apiClient().init();
    co_await apiClient().refreshBaseUrl();
}

QCoro::Task<QVariantMap> V2SupportService::fetchMessages(std::optional<QString> beforeId)
{
    co_await ready();
    QVariantMap query;
    query.insert(QStringLiteral("limit"), pageSize);
    // An empty id counts as no id, so the request then asks for the newest page without a cursor.
    if (beforeId && !beforeId->isEmpty())
        query.insert(QStringLiteral("before_id"), *beforeId);
    const HttpResponse response = co_await apiClient().get(kActiveMessages, query);
    co_return requireObject(response.data, kSupport, kActiveMessages);
}

// The text is sent as given, without the trimming that sendImageMessage does.
QCoro::Task<QVariantMap> V2SupportService::sendMessage(QString body)
{
    co_await ready();
    const QJsonObject message{{QStringLiteral("body"), body}};
    const HttpResponse response = co_await apiClient().post(kActiveMessages, message);
    co_return requireObject(response.data, kSupport, kActiveMessages);
}

QCoro::Task<QVariantMap> V2SupportService::sendImageMessage(QString body, QByteArray image)
{
    co_await ready();
    MultipartForm form;
    const QString text = body.trimmed();
    // An image may be sent without words: a body of only spaces trims to nothing and the field is
    // left out.
    if (!text.isEmpty())
        form.addField(QStringLiteral("body"), text);
    form.addFile(QStringLiteral("image"), image, QStringLiteral("support-image.jpg"), QStringLiteral("image/jpeg"));
    // The multipart body is posted on the HTTP client directly, with the file name and the JPEG
    // type fixed whatever the image bytes hold.
    const HttpClient http = apiClient().httpClient();
    const RequestBody request = RequestBody::multipart(form);
    const HttpResponse response = co_await http.post(kActiveMessages, request);
    co_return requireObject(response.data, kSupport, kActiveMessages);
}

// Posts without a body; the path alone names the active ticket.
QCoro::Task<QVariantMap> V2SupportService::generateReply()
{
    co_await ready();
    const QString path = QStringLiteral("/support/tickets/active/generate-reply");
    const HttpResponse response = co_await apiClient().post(path);
    co_return requireObject(response.data, kSupport, path);
}

QCoro::Task<QVariantMap> V2SupportService::escalate()
{
    co_await ready();
    const QString path = QStringLiteral("/support/tickets/active/escalate");
    const HttpResponse response = co_await apiClient().post(path);
    co_return requireObject(response.data, kSupport, path);
}
