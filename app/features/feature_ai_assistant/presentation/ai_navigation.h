#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

// What the chat page is opened with: a first message to send once it shows,
// and the feature the conversation is started for (the name of an
// AiFeatureType value, sent as "feature_type").
struct AiChatPageArguments
{
    std::optional<QString> initialMessage;
    std::optional<QString> featureType;
};
Q_DECLARE_METATYPE(AiChatPageArguments)

// Where the assistant's screens lead: the chat page, the AI-token packages
// and the plans. QML singleton `AiNavigation`.
class AiNavigation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static inline const QString chatPage = QStringLiteral("AiChatPage");

    using QObject::QObject;
    static AiNavigation *create(QQmlEngine *, QJSEngine *) { return new AiNavigation(); }

    // Pushes the chat page, sliding in.
    static void openChat(const AiChatPageArguments &arguments);
    // "/credit-purchase".
    Q_INVOKABLE static void openCreditPurchase();
    // The plans page ("/plans", the route of PlanScreen).
    Q_INVOKABLE static void openPlans();
};
