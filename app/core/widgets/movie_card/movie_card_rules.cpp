/*
 * Turns the optional fields of a title record, the screen width and a few flags into the values a
 * card draws with: sizes, labels, yes-or-no decisions, a progress fraction, a tag and an in-app
 * path. Each function works from its arguments alone and keeps no state, so calls may come in any
 * order. The type tests read an absent type as empty text and compare in lower case.
 */
#include "app/core/widgets/movie_card/movie_card_rules.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

CardWidthClass MovieCardRules::widthClass(qreal screenWidth)
{
    // The bounds are strict: exactly 1200 is medium and exactly 600 is compact.
    if (screenWidth > 1200)
        return CardWidthClass::wide;
    if (screenWidth > 600)
        return CardWidthClass::medium;
    return CardWidthClass::compact;
}

_CardDimensions MovieCardRules::dimensions(CardWidthClass widthClass)
{
    // The struct's own defaults serve compact and medium alike; wide changes two of them, the
    // title from 12 to 13 and the rating from 10 to 11.
    _CardDimensions d;
    if (widthClass == CardWidthClass::wide) {
        d.titleSize = 13;
        d.ratingSize = 11;
    }
    return d;
}

QString MovieCardRules::typeLabel(const std::optional<QString> &givenLabel, const std::optional<QString> &type)
{
    const QString given = givenLabel.value_or(QString()).trimmed();
    if (!given.isEmpty())
        return given;
    const QString kind = type.value_or(QString()).toLower();
    if (kind == QLatin1String("session") || kind == QLatin1String("series"))
        return QStringLiteral("سریال");
    if (kind == QLatin1String("anime"))
        return QStringLiteral("انیمه");
    if (kind == QLatin1String("animation"))
        return QStringLiteral("انیمیشن");
    if (kind == QLatin1String("documentary"))
        return QStringLiteral("مستند");
    // An absent, empty or unlisted type ends here, as does "movie".
    return QStringLiteral("فیلم");
}

bool MovieCardRules::hasSeriesStack(bool seriesStack, const std::optional<QString> &type)
{
    return seriesStack && type.value_or(QString()).toLower() != QLatin1String("video");
}

std::optional<qreal> MovieCardRules::progressFill(std::optional<qreal> progress)
{
    // NaN has to go before the clamp: it compares false with both bounds, so clamp would hand it
    // back. Of the rest, 1.4 becomes 1.0 and -0.2 becomes 0.0.
    if (!progress || std::isnan(*progress))
        return std::nullopt;
    return std::clamp(*progress, 0.0, 1.0);
}

bool MovieCardRules::drawsScrim(bool showTitle) { return showTitle; }

bool MovieCardRules::drawsOverlayText(bool showTitle, const QString &title, const QString &caption)
{
    // Blank text counts as none, and a caption is enough even when the title is hidden.
    return (showTitle && !title.trimmed().isEmpty()) || !caption.trimmed().isEmpty();
}

QString MovieCardRules::heroTag(const QString &given, const QString &tag, quintptr identity)
{
    if (!given.isEmpty())
        return given;
    // The identity is written in hexadecimal and keeps two cards of one title apart: tag "abc"
    // with identity 255 gives "movie-card-abc-ff".
    return QStringLiteral("movie-card-") + tag + QLatin1Char('-') + QString::number(identity, 16);
}

bool MovieCardRules::offersDownload(const std::optional<QString> &type)
{
    const QString kind = type.value_or(QString()).toLower();
    return kind == QLatin1String("video") || kind == QLatin1String("movie");
}

QString DeepLinkingHelper::detailPath(const QString &tag, const QString &pic, const std::optional<QString> &type)
{
    QStringList parameters;
    // Tested for presence, not content: an empty type still gives "type=".
    if (type)
        parameters << QStringLiteral("type=") + QString::fromLatin1(QUrl::toPercentEncoding(*type));
    if (!pic.isEmpty())
        parameters << QStringLiteral("pic=") + QString::fromLatin1(QUrl::toPercentEncoding(pic));
    QString path = QStringLiteral("/detail/") + tag;
    // Tag "t1", type "movie" and pic "a/b" give "/detail/t1?type=movie&pic=a%2Fb".
    if (!parameters.isEmpty())
        path += QLatin1Char('?') + parameters.join(QLatin1Char('&'));
    return path;
}
