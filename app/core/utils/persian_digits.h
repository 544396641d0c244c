#pragma once

#include <QString>

// Each ASCII digit 0-9 replaced by the Persian digit of the same value
// (۰-۹); every other character is kept.
QString toPersianDigits(const QString &text);
