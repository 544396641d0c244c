/*
 * Passes the chat's operations straight on to the repository. The methods are not coroutines
 * themselves: they return the repository's own task, so results and failures arrive unchanged and
 * awaiting it here would add nothing.
 */
#pragma once

#include "app/features/feature_support/data/support_repository.h"

#include <memory>

// The support chat's operations, as the repository answers them.
class SupportUseCase
{
public:
    // The repository must not be null, as the methods use it without a check.
    explicit SupportUseCase(std::shared_ptr<SupportRepository> repository) : m_repository(std::move(repository)) {}

    QCoro::Task<DataState<MessageClassModel>> getMessages(int page, std::optional<QString> beforeId)
    {
        return m_repository->getMessages(page, std::move(beforeId));
    }
    QCoro::Task<DataState<MessageClassModel>> sendMessage(QString text)
    {
        return m_repository->sendMessage(std::move(text));
    }
    QCoro::Task<DataState<MessageClassModel>> sendImageMessage(std::optional<QString> text, QString imagePath)
    {
        return m_repository->sendImageMessage(std::move(text), std::move(imagePath));
    }
    QCoro::Task<DataState<MessageClassModel>> generateReply() { return m_repository->generateReply(); }
    QCoro::Task<DataState<MessageClassModel>> escalate() { return m_repository->escalate(); }

private:
    std::shared_ptr<SupportRepository> m_repository;
};
