#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The page state every screen controller exposes and its page renders.
// QML reads it through the enum's name, PageStatus.PageStatus.loading, ...:
// a value that begins with a small letter is not found as PageStatus.loading
// (that is undefined). A Q_PROPERTY of this type is declared as
// PageStatusEnum::PageStatus.
namespace PageStatusEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(PageStatus)
enum class PageStatus { loading, success, error, empty };
Q_ENUM_NS(PageStatus)
}
using PageStatus = PageStatusEnum::PageStatus;
