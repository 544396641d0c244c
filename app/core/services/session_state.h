#pragma once

// Whether a v2 session exists: the registered SessionPresence (the v2
// session), else "logined" is true and either "v2_session_present" is true or
// "v2_refresh_token" holds text.
bool hasV2Session();

// Starts the resume of an unfinished profile set-up without waiting for it;
// logs that the flow is not available while that part is not in the app.
void resumeProfileSetupInBackground();
