#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The page state every screen controller exposes and its page renders.
// QML reads it under the enumeration's scope, PageStatus.PageStatus.loading:
// QML takes a name after a type for an enumeration value only when it
// begins with a capital, so PageStatus.loading is undefined (and compares
// unequal to every state). A Q_PROPERTY of this type is declared as
// PageStatusEnum::PageStatus.
namespace PageStatusEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(PageStatus)
enum class PageStatus { loading, success, error, empty };
Q_ENUM_NS(PageStatus)
}
using PageStatus = PageStatusEnum::PageStatus;
