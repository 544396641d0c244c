#pragma once

#include <QString>
#include <QCoro/QCoroTask>

// Opens `link` outside the app through the link allow-list and answers
// whether it opened. A link that did not open is logged as "Could not launch
// secure url." and answered false; the user has already seen the message of
// the refusal or failure, so nothing is raised.
QCoro::Task<bool> launchSecureUrl(QString link);
