/*
 * Gives a chat feature its wire name and its opening message; the name is read from the enum's
 * meta-object, so renaming an enumerator changes the text sent.
 */
#include "app/features/feature_ai_assistant/domain/ai_feature.h"

#include <QMetaEnum>

QString AiFeature::typeName() const
{
    return QString::fromLatin1(QMetaEnum::fromType<AiFeatureType>().valueToKey(int(type)));
}

QString AiFeature::firstMessage() const
{
    switch (type) {
    case AiFeatureType::moodBasedSearch:
        return QStringLiteral("می‌خوام فیلم مناسب با حس و حال امروزم رو پیدا کنم");
    case AiFeatureType::similarMovies:
        return QStringLiteral("می‌خوام فیلم‌های مشابه به یه فیلم خاص پیدا کنم");
    case AiFeatureType::smartSearch:
        return QStringLiteral("می‌خوام یه فیلم خاص پیدا کنم، می‌تونی کمکم کنی؟");
    }
    // Reached only by a value outside the enumerators.
    return QString();
}
