#include "app/core/widgets/movie_card/movie_card_rules.h"

#include "app/core/utils/constants.h"
#include "app/core/widgets/movie_card/movie_quick_actions.h"
#include "app/core/models/search_video.h"

#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cmath>

CardWidthClass MovieCardRules::widthClass(qreal screenWidth)
{
    if (screenWidth > 1200)
        return CardWidthClass::wide;
    if (screenWidth > 600)
        return CardWidthClass::medium;
    return CardWidthClass::compact;
}

_CardDimensions MovieCardRules::dimensions(CardWidthClass widthClass)
{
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
    return QStringLiteral("فیلم");
}

bool MovieCardRules::hasSeriesStack(bool seriesStack, const std::optional<QString> &type)
{
    return seriesStack && type.value_or(QString()).toLower() != QLatin1String("video");
}

std::optional<qreal> MovieCardRules::progressFill(std::optional<qreal> progress)
{
    if (!progress || std::isnan(*progress))
        return std::nullopt;
    return std::clamp(*progress, 0.0, 1.0);
}

bool MovieCardRules::drawsScrim(bool showTitle) { return showTitle; }

bool MovieCardRules::drawsOverlayText(bool showTitle, const QString &title, const QString &caption)
{
    return (showTitle && !title.trimmed().isEmpty()) || !caption.trimmed().isEmpty();
}

QString MovieCardRules::heroTag(const QString &given, const QString &tag, quintptr identity)
{
    if (!given.isEmpty())
        return given;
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
    if (type)
        parameters << QStringLiteral("type=") + QString::fromLatin1(QUrl::toPercentEncoding(*type));
    if (!pic.isEmpty())
        parameters << QStringLiteral("pic=") + QString::fromLatin1(QUrl::toPercentEncoding(pic));
    QString path = QStringLiteral("/detail/") + tag;
    if (!parameters.isEmpty())
        path += QLatin1Char('?') + parameters.join(QLatin1Char('&'));
    return path;
}

QVariantMap MovieCardLogic::dimensions(qreal screenWidth) const
{
    const _CardDimensions d = MovieCardRules::dimensions(MovieCardRules::widthClass(screenWidth));
    return QVariantMap{{QStringLiteral("radius"), d.radius},
                       {QStringLiteral("margin"), d.margin},
                       {QStringLiteral("titleSize"), d.titleSize},
                       {QStringLiteral("gap"), d.gap},
                       {QStringLiteral("textPadding"), d.textPadding},
                       {QStringLiteral("cornerInset"), d.cornerInset},
                       {QStringLiteral("pillPaddingH"), d.pillPaddingH},
                       {QStringLiteral("pillPaddingV"), d.pillPaddingV},
                       {QStringLiteral("pillRadius"), d.pillRadius},
                       {QStringLiteral("ratingSize"), d.ratingSize}};
}

QString MovieCardLogic::typeLabel(const QString &givenLabel, const QString &type) const
{
    return MovieCardRules::typeLabel(givenLabel, type.isNull() ? std::nullopt : std::optional<QString>(type));
}

bool MovieCardLogic::hasSeriesStack(bool seriesStack, const QString &type) const
{
    return MovieCardRules::hasSeriesStack(seriesStack, type);
}

qreal MovieCardLogic::progressFill(qreal progress) const
{
    if (std::isnan(progress))
        return -1;
    return MovieCardRules::progressFill(progress).value_or(-1);
}

bool MovieCardLogic::drawsOverlayText(bool showTitle, const QString &title, const QString &caption) const
{
    return MovieCardRules::drawsOverlayText(showTitle, title, caption);
}

QString MovieCardLogic::heroTag(const QString &given, const QString &tag, QObject *card) const
{
    return MovieCardRules::heroTag(given, tag, reinterpret_cast<quintptr>(card));
}

bool MovieCardLogic::offersDownload(const QString &type) const
{
    return MovieCardRules::offersDownload(type);
}

QString MovieCardLogic::posterUrl(const QVariantMap &item) const
{
    try {
        return SearchVideo::fromJson(item).posterUrl();
    } catch (...) {
        return QString();
    }
}

void MovieCardLogic::openDetail(const QVariantMap &item, const QString &imageUrl, const QString &heroTag) const
{
    SearchVideo video;
    try {
        video = SearchVideo::fromJson(item);
    } catch (...) {
        return;
    }
    const QString pic = imageUrl.isEmpty() ? video.posterUrl() : imageUrl;
    Constants::openDetailPage(pic, video.tag.value_or(QString()), video.type, video.commonTag, heroTag);
}

void MovieCardLogic::showQuickActions(const QVariantMap &item, QObject *card) const
{
    SearchVideo video;
    try {
        video = SearchVideo::fromJson(item);
    } catch (...) {
        return;
    }
    QPointer<QObject> owner(card);
    MovieQuickActions::show(video, [owner] {
        if (owner)
            QMetaObject::invokeMethod(owner, "handleTap");
    });
}
