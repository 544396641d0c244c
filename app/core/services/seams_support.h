#pragma once

// The seams of the support chat.
// What a seam is, and findSeam: seams.h.

#include "app/core/services/seams.h"


// The support chat page, opened by a pending support push. Filled by the
// support chat; absent, nothing opens.
class SupportPageOpener
{
public:
    static constexpr const char *seamName = "SupportPageOpener";
    virtual ~SupportPageOpener() = default;
    virtual void openSupportPage() = 0;
};

// The open support chat loaded again from the server, as a tapped support
// push asks. Filled by the support chat; it does nothing while no chat page
// is open.
class SupportChatRefresh
{
public:
    static constexpr const char *seamName = "SupportChatRefresh";
    virtual ~SupportChatRefresh() = default;
    virtual void refreshAgain() = 0;
};
