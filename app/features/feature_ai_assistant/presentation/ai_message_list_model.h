#pragma once

#include "app/core/models/counted_list_model.h"
#include "app/features/feature_ai_assistant/domain/ai_message.h"

#include <QList>

// The conversation as QML reads it: one row per message, oldest first.
// Changing one message announces that row alone, so a streamed token costs
// one row update, never a reset.
class AiMessageListModel : public CountedListModel
{
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        ContentRole,
        IsUserRole,
        TimestampRole,
        // The kind's name: "text", "movieRecommendation", "loading", "error".
        TypeRole,
        // The whole metadata map; an empty map when there is none.
        MetadataRole,
        // The metadata blocks the bubble draws, each invalid when absent
        // ("data" is named "recommendations" in QML, where "id" is
        // "messageId").
        ImagesRole,
        MoviesRole,
        DataRole,
        NextAnswerRole,
        ActionRole,
    };

    using CountedListModel::CountedListModel;

    int count() const override { return int(m_messages.size()); }
    const QList<AiMessage> &messages() const { return m_messages; }
    // The row of the message with this id; -1 when it is gone.
    int indexOf(const QString &id) const;

    void append(AiMessage message);
    // Puts `message` in place of the one at `row`.
    void replace(int row, AiMessage message);
    // Adds `text` to the content of the message at `row`.
    void appendContent(int row, const QString &text);
    void removeAt(int row);
    void setMessages(QList<AiMessage> messages);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<AiMessage> m_messages;
};
