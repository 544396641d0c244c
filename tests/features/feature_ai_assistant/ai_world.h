#pragma once

#include "app/core/api/lunaveo_api_client.h"
#include "platform/dotenv.h"
#include "platform/http_client.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_transport.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// The assistant's world over a scripted transport: local mode on the v2
// server, a fresh store, the core services, the overlay host for snack
// messages, and an empty router and controller registry. Ends with the
// object.
class AiWorld
{
public:
    explicit AiWorld(bool v2 = true)
    {
        auto &env = DotEnv::instance();
        env.clear();
        env.set(QStringLiteral("USE_LOCAL_API"), QStringLiteral("true"));
        env.set(QStringLiteral("DEBUG_API_BASE_URL"), QStringLiteral("http://127.0.0.1:3001"));
        env.set(QStringLiteral("USE_V2_API"), v2 ? QStringLiteral("true") : QStringLiteral("false"));
        m_store = std::make_unique<TempKeyValueStore>();
        installCoreServices();
        locator().put<OverlayHost>(std::make_shared<OverlayHost>());
        transport = std::make_shared<FakeTransport>();
        HttpClient::setDefaultTransport(transport);
        runTask(locator().get<LunaveoApiClient>().init());
        Router::instance().resetForTest();
        ControllerRegistry::instance().clear();
    }
    ~AiWorld()
    {
        ControllerRegistry::instance().clear();
        Router::instance().resetForTest();
        HttpClient::setDefaultTransport(nullptr);
        locator().reset();
        m_store.reset();
        DotEnv::instance().clear();
    }

    // The stored counters, as the subscription sync writes them.
    void storeQuota(int remaining, int limit)
    {
        KeyValueStore::instance().write(QStringLiteral("ai_tokens_remaining"), QString::number(remaining));
        KeyValueStore::instance().write(QStringLiteral("ai_tokens_limit"), QString::number(limit));
    }
    // GET /ai/usage answering these counters.
    void serveUsage(int remaining, int limit)
    {
        transport->on("GET", "/api/ai/usage",
                      FakeAnswer::json(200, QJsonObject{{"quota", QJsonObject{{"ai_tokens_remaining", remaining},
                                                                               {"ai_tokens_limit", limit}}}}));
    }
    // The chat answering these events as a stream (`times` chats).
    void streamEvents(const QJsonArray &events, int times = -1)
    {
        transport->on("POST", "/api/ai/chat/stream", FakeAnswer::chunked({sse(events)}), times);
    }
    static QByteArray sse(const QJsonArray &events)
    {
        QByteArray text;
        for (const QJsonValue &event : events)
            text += "data: " + QJsonDocument(event.toObject()).toJson(QJsonDocument::Compact) + "\n\n";
        return text;
    }
    // The bodies of the chats sent, in order.
    QList<QJsonObject> chats() const { return bodiesOf("/api/ai/chat/stream"); }
    QList<QJsonObject> bodiesOf(const QString &path) const
    {
        QList<QJsonObject> bodies;
        for (const RecordedRequest &request : transport->requests()) {
            if (request.path() == path)
                bodies << request.json().toObject();
        }
        return bodies;
    }
    int count(const QString &path) const
    {
        int n = 0;
        for (const RecordedRequest &request : transport->requests())
            n += request.path() == path ? 1 : 0;
        return n;
    }

    OverlayHost &overlay() const { return locator().get<OverlayHost>(); }
    // "<title>: <message>" of the snack on screen; empty when none.
    QString snack() const
    {
        if (overlay().snackId() == 0)
            return QString();
        const QVariantMap p = overlay().snackProperties();
        return p.value("title").toString() + QStringLiteral(": ") + p.value("message").toString();
    }

    std::shared_ptr<FakeTransport> transport;

private:
    std::unique_ptr<TempKeyValueStore> m_store;
};

// A done event with these extra keys.
inline QJsonObject doneEvent(const QString &message, const QJsonObject &extra = {})
{
    QJsonObject done = extra;
    done.insert("type", "done");
    done.insert("message", message);
    return done;
}
inline QJsonObject tokenEvent(const QString &content) { return QJsonObject{{"type", "token"}, {"content", content}}; }
