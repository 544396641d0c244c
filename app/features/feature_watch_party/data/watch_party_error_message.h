#pragma once

#include <QString>

#include <exception>
#include <optional>

// The code of a failed party request: the answer body's "error_code", else
// its "errorCode" (exact text), when the body is an object; none otherwise
// and for failures that are not HTTP answers.
std::optional<QString> watchPartyErrorCodeOf(std::exception_ptr error);

// The Persian sentence a failed party operation shows. The party's own
// wording for known codes, then the server's message, then the wording for
// server, time-out and connection failures; a state error keeps its
// message; anything else its own text. Never fails.
QString watchPartyErrorMessage(std::exception_ptr error);
