#pragma once

#include "app/core/resources/data_state.h"
#include "app/features/feature_support/data/models/support_message.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class SupportApiProvider;

// The support chat's operations as results: never an exception.
class SupportRepository
{
public:
    virtual ~SupportRepository() = default;
    virtual QCoro::Task<DataState<MessageClassModel>> getMessages(int page, std::optional<QString> beforeId) = 0;
    virtual QCoro::Task<DataState<MessageClassModel>> sendMessage(QString text) = 0;
    virtual QCoro::Task<DataState<MessageClassModel>> sendImageMessage(std::optional<QString> text, QString imagePath) = 0;
    virtual QCoro::Task<DataState<MessageClassModel>> generateReply() = 0;
    virtual QCoro::Task<DataState<MessageClassModel>> escalate() = 0;
};

// Status 200 is read as the answer; another status fails with the answer's
// text; a thrown failure becomes "error on internet " and its text (exactly
// "error on internet" for a sent text).
class SupportRepositoryImpl : public SupportRepository
{
public:
    explicit SupportRepositoryImpl(std::shared_ptr<SupportApiProvider> provider);

    QCoro::Task<DataState<MessageClassModel>> getMessages(int page, std::optional<QString> beforeId) override;
    QCoro::Task<DataState<MessageClassModel>> sendMessage(QString text) override;
    QCoro::Task<DataState<MessageClassModel>> sendImageMessage(std::optional<QString> text, QString imagePath) override;
    QCoro::Task<DataState<MessageClassModel>> generateReply() override;
    QCoro::Task<DataState<MessageClassModel>> escalate() override;

    static inline const QString internetFailure = QStringLiteral("error on internet");

private:
    std::shared_ptr<SupportApiProvider> m_provider;
};
