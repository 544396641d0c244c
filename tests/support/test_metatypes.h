#pragma once

// Test data types that several tests use, declared once: two declarations of
// one type in a program are an error, and the tests of one folder share a
// program in the unity build.

#include "toolkit/router.h"

#include <QMetaType>
#include <QString>

#include <functional>
#include <optional>

Q_DECLARE_METATYPE(std::function<void()>)
Q_DECLARE_METATYPE(std::function<QString()>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(Router::Verb)
