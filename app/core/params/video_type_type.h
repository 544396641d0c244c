#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The kind of titles a play list shows.
namespace VideoTypeTypeEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(VideoTypeType)
enum class VideoTypeType { movie, serial, both };
Q_ENUM_NS(VideoTypeType)
}
using VideoTypeType = VideoTypeTypeEnum::VideoTypeType;

// The value the play-list script expects: "movie", "series" or "both".
inline QString videoTypeTypeWireValue(VideoTypeType type)
{
    switch (type) {
    case VideoTypeType::movie:
        return QStringLiteral("movie");
    case VideoTypeType::serial:
        return QStringLiteral("series");
    case VideoTypeType::both:
        break;
    }
    return QStringLiteral("both");
}
