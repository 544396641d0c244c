#pragma once

#include <QString>

// The trimmed number with the country forms written the local way: "+98…"
// and the twelve-character "98…" become "0…", a ten-character "9…" gets a
// leading "0". At most one rule applies; anything else stays as trimmed.
QString normalizePhoneNumber(const QString &phone);

// An Iranian mobile number: "09" (or "98", "+98", "0098" before the "9"), one
// of 0, 1, 2, 3, 9, then eight digits.
bool isValidPhoneNumber(const QString &phone);

// The demo number (a setting; see AppSettings::demoPhoneNumber), compared
// after normalising.
QString demoPhoneNumber();
bool isDemoPhoneNumber(const QString &phone);
