/*
 * Adapts the card rules and title actions to types that QML can pass: maps, plain strings and
 * numbers in place of structs and optionals. The rule methods forward to MovieCardRules. The item
 * methods first parse the map with SearchVideo::fromJson, and an item that throws there gives an
 * empty URL or no action, so the exception never reaches QML.
 */
#include "app/core/widgets/movie_card/movie_card_logic.h"

#include "app/core/models/search_video.h"
#include "app/core/utils/constants.h"
#include "app/core/widgets/movie_card/movie_card_rules.h"
#include "app/core/widgets/movie_card/movie_quick_actions.h"

#include <QPointer>

// The width is first reduced to a width class, which alone picks the sizes. The map keys are the
// names QML reads, so renaming one breaks its readers without a compile error.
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
    // Only a null string becomes "no type"; an empty but non-null one is passed on as a given
    // type.
    return MovieCardRules::typeLabel(givenLabel, type.isNull() ? std::nullopt : std::optional<QString>(type));
}

bool MovieCardLogic::hasSeriesStack(bool seriesStack, const QString &type) const
{
    return MovieCardRules::hasSeriesStack(seriesStack, type);
}

qreal MovieCardLogic::progressFill(qreal progress) const
{
    // NaN is caught before the rules see it. -1 stands for "no fill" on the way back, since QML
    // gets a plain number and not an optional.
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
    // The card's address serves as a number that differs between cards alive at the same time; it
    // is not stable from one run to the next.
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
    // The picture passed in wins; the item's own poster is used only when it is empty.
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
    // The panel's callback may run after the card has been destroyed. The QPointer then reads as
    // null and the tap is dropped instead of reaching a dead object.
    QPointer<QObject> owner(card);
    MovieQuickActions::show(video, [owner] {
        // handleTap is called by name at run time, so the card must keep a method of that name
        // without required arguments.
        if (owner)
            QMetaObject::invokeMethod(owner, "handleTap");
    });
}
