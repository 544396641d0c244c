/*
 * Turns each of the assistant's exits into one router call.
 */
#include "app/features/feature_ai_assistant/presentation/ai_navigation.h"

#include "app/core/routes/app_routes.h"
#include "toolkit/router.h"

void AiNavigation::openChat(const AiChatPageArguments &arguments)
{
    // The QVariant keeps the struct's type, which AiChatPageController::onRoute() tests for before
    // its map form.
    Router::instance().push(chatPage, chatPage, QVariant::fromValue(arguments), RouteEntry::Transition::slide);
}

void AiNavigation::openCreditPurchase() { Router::instance().toNamed(AppRoutes::creditPurchase); }

void AiNavigation::openPlans() { Router::instance().toNamed(AppRoutes::plans); }
