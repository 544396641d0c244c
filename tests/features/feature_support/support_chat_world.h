#pragma once

#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_support/data/support_repository.h"
#include "app/features/feature_support/domain/support_use_case.h"
#include "app/features/feature_support/presentation/support_page_controller.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"
#include "toolkit/overlay_host.h"

#include <QStringList>

#include <deque>
#include <functional>

// A server message as the v2 interface sends it: "u…" ids are the user's,
// "a…" the AI's, others an agent's.
inline QVariantMap supportServerMessage(const QString &id, const QString &text = QString())
{
    const QString sender = id.startsWith(QLatin1Char('u')) ? QStringLiteral("user")
                           : id.startsWith(QLatin1Char('a')) ? QStringLiteral("ai")
                                                             : QStringLiteral("agent");
    return QVariantMap{{"id", id}, {"sender_type", sender}, {"body", text.isEmpty() ? "text " + id : text},
                       {"created_at", "2025-03-21T11:00:00Z"}};
}

// An answer of the support interface holding `ids` (oldest first).
inline MessageClassModel supportAnswer(const QStringList &ids, QVariantMap extra = {})
{
    QVariantList data;
    for (const QString &id : ids)
        data << supportServerMessage(id);
    extra.insert("data", data);
    return MessageClassModel::fromJson(extra);
}

// The support operations as a test scripts them: each call is logged as
// "<op>[ <argument>]" and answered by the next scripted answer of its
// operation (a success with an empty list when none is left). An answer may
// wait on the fake clock first.
class ScriptedSupportRepository : public SupportRepository
{
public:
    struct Answer
    {
        std::optional<MessageClassModel> record; // none: a failure
        qint64 delayMs = 0;
    };

    QStringList calls;
    std::map<QString, std::deque<Answer>> answers;

    void script(const QString &op, std::optional<MessageClassModel> record, qint64 delayMs = 0)
    {
        answers[op].push_back(Answer{std::move(record), delayMs});
    }

    QCoro::Task<DataState<MessageClassModel>> getMessages(int page, std::optional<QString> beforeId) override
    {
        return answer(QStringLiteral("get"), QStringLiteral("get %1 %2").arg(page).arg(beforeId.value_or("-")));
    }
    QCoro::Task<DataState<MessageClassModel>> sendMessage(QString text) override
    {
        return answer(QStringLiteral("send"), QStringLiteral("send ") + text);
    }
    QCoro::Task<DataState<MessageClassModel>> sendImageMessage(std::optional<QString> text, QString path) override
    {
        return answer(QStringLiteral("send"), QStringLiteral("image %1 %2").arg(text.value_or("-"), path));
    }
    QCoro::Task<DataState<MessageClassModel>> generateReply() override
    {
        return answer(QStringLiteral("generate"), QStringLiteral("generate"));
    }
    QCoro::Task<DataState<MessageClassModel>> escalate() override
    {
        return answer(QStringLiteral("escalate"), QStringLiteral("escalate"));
    }

private:
    QCoro::Task<DataState<MessageClassModel>> answer(QString op, QString call)
    {
        calls << call;
        Answer next;
        next.record = MessageClassModel();
        auto &queue = answers[op];
        if (!queue.empty()) {
            next = queue.front();
            queue.pop_front();
        }
        if (next.delayMs > 0)
            co_await Clock::instance().delay(next.delayMs);
        if (!next.record)
            co_return DataFailed(QStringLiteral("failed"));
        co_return DataSuccess<MessageClassModel>{*next.record};
    }
};

// A support chat over the scripted repository, on the fake clock, in v2 mode
// unless told otherwise.
class SupportChatWorld
{
public:
    explicit SupportChatWorld(bool v2 = true)
    {
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        KeyValueStore::instance().write(QStringLiteral("use_v2_api"), v2);
        ControllerRegistry::instance().clear();
        installCoreServices();
        repository = std::make_shared<ScriptedSupportRepository>();
        controller = std::make_unique<SupportPageController>(std::make_shared<SupportUseCase>(repository));
    }
    ~SupportChatWorld() { controller.reset(); }

    // The list's ids, newest first.
    QStringList ids() const
    {
        QStringList out;
        for (const MessageItem &item : controller->items())
            out << item.id.value_or("(none)");
        return out;
    }
    // The list's local copies as "<text>:<status>", newest first.
    QStringList locals() const
    {
        QStringList out;
        for (const MessageItem &item : controller->items()) {
            if (item.isLocal())
                out << item.msg.value_or(QString()) + QLatin1Char(':')
                           + (item.localStatus == SupportLocalSendStatus::failed ? "failed" : "sending");
        }
        return out;
    }
    QString snack() const
    {
        auto &overlay = locator().get<OverlayHost>();
        if (overlay.snackId() == 0)
            return QString();
        return overlay.snackProperties().value("title").toString() + QStringLiteral(": ")
               + overlay.snackProperties().value("message").toString();
    }
    // Starts the chat on a first page of `ids` and lets it arrive.
    void open(const QStringList &ids, QVariantMap extra = {})
    {
        repository->script("get", supportAnswer(ids, extra));
        controller->start();
        clock.advance(0);
    }
    void type(const QString &text) { controller->setComposerText(text); }

    FakeClock clock;
    std::shared_ptr<ScriptedSupportRepository> repository;
    std::unique_ptr<SupportPageController> controller;
};
