/*
 * Turns taps on the assistant's landing page into a move to the chat, the token packages or the
 * plans. The constructor looks the shared assistant up once; later calls reach it through a
 * QPointer, which turns null if that controller is destroyed first. Prompts travel as chat page
 * arguments, so nothing is sent from here.
 */
#include "app/features/feature_ai_assistant/presentation/ai_assistant_page_controller.h"

#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_ai_assistant/presentation/ai_navigation.h"

AiAssistantPageController::AiAssistantPageController(QObject *parent)
    : PageController(parent), m_assistant(AiAssistantController::ensureRegistered())
{
    // Read once because the property is CONSTANT; without a controller the count is 0.
    m_messageCount = m_assistant ? m_assistant->messages()->count() : 0;
}

QString AiAssistantPageController::messageCountText() const { return QStringLiteral("%1 پیام").arg(m_messageCount); }

QStringList AiAssistantPageController::timeEntries() const
{
    QStringList entries;
    // Index 0 gives 30 and index 9 gives 300. timeEntryMessage repeats this formula, so change
    // both together or a tapped label and its message disagree.
    for (int i = 0; i < timeEntryCount; ++i)
        entries << QStringLiteral("%1 دقیقه").arg((i + 1) * minutesPerEntry);
    return entries;
}

QString AiAssistantPageController::timeEntryMessage(int index)
{
    return QStringLiteral("بر اساس زمان %1 دقیقه فیلم پیشنهاد بده").arg((index + 1) * minutesPerEntry);
}

void AiAssistantPageController::_openFeature(const AiFeature &feature)
{
    if (!m_assistant)
        return;
    const AiTokenQuota quota = m_assistant->quota();
    // canSend decides first; the limit only picks the snack and the page once sending is refused.
    if (quota.canSend) {
        AiNavigation::openChat(AiChatPageArguments{feature.firstMessage(), feature.typeName()});
        return;
    }
    MySnackBar::Options options;
    options.title = AiAssistantController::tokensFinishedTitle;
    if (quota.limit != 0) {
        MySnackBar::show(depletedText, options);
        AiNavigation::openCreditPurchase();
    } else {
        MySnackBar::show(notInPlanText, options);
        AiNavigation::openPlans();
    }
}

void AiAssistantPageController::openTimeEntry(int index)
{
    // Index 10 would otherwise ask for 330 minutes, which timeEntries doesn't offer.
    if (index < 0 || index >= timeEntryCount)
        return;
    AiNavigation::openChat(AiChatPageArguments{timeEntryMessage(index), std::nullopt});
}

void AiAssistantPageController::openTimeTile() { AiNavigation::openChat(AiChatPageArguments{timeTileMessage, std::nullopt}); }

void AiAssistantPageController::openTaste() { AiNavigation::openChat(AiChatPageArguments{tasteMessage, std::nullopt}); }

void AiAssistantPageController::startChat() { AiNavigation::openChat(AiChatPageArguments{}); }

void AiAssistantPageController::clearHistory()
{
    if (m_assistant)
        m_assistant->clearChat();
    MySnackBar::Options options;
    options.title = clearedTitle;
    MySnackBar::show(clearedText, options);
}
