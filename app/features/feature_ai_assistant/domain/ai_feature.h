#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What a conversation may be started for, from the landing page's feature
// tiles. A value's name travels as "feature_type" ("similarMovies").
namespace AiFeatureTypeEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(AiFeatureType)
enum class AiFeatureType { moodBasedSearch, similarMovies, smartSearch };
Q_ENUM_NS(AiFeatureType)
}
using AiFeatureType = AiFeatureTypeEnum::AiFeatureType;

// The feature a tile opens the chat with.
struct AiFeature
{
    AiFeatureType type = AiFeatureType::moodBasedSearch;

    // The value's name: "moodBasedSearch", "similarMovies", "smartSearch".
    QString typeName() const;
    // The message the chat opens with for this feature.
    QString firstMessage() const;
};
