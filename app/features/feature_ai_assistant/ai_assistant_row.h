#pragma once

class ServiceRegistry;

// The AI assistant's place in the service registry: the seam through which
// a paid AI-token purchase has the assistant's quota recomputed.
void registerAiAssistantRow(ServiceRegistry &registry);
