/*
 * Turns one chat message into what its bubble draws: a time label, a header, purchase buttons and
 * rows for images, titles, recommendations and follow-up answers. Each setter stores its value,
 * signals the change and ends in update(), which refreshes the time label and emits shownChanged.
 * Setting the metadata also rebuilds the row models before that. Header and button visibility are
 * worked out from the stored state whenever they are asked for, while a tap on a recommendation is
 * served from the card maps kept beside the model.
 */
#include "app/features/feature_ai_assistant/presentation/ai_bubble_content.h"

#include "app/core/media/poster_image_tier.h"
#include "app/core/utils/constants.h"
#include "app/core/utils/record_json.h"
#include "platform/clock.h"

#include <QUrl>

using namespace RecordJson;

namespace {
// The list under `key`, when the entry is one; entries of another kind draw
// nothing.
std::optional<QVariantList> listAt(const QVariantMap &metadata, const QString &key)
{
    const QVariant value = metadata.value(key);
    // Returning nullopt rather than an empty list lets readMetadata tell "no list" from "a list
    // without items".
    if (kindOf(value) != Kind::List)
        return std::nullopt;
    return value.toList();
}

// The maps of a list; other items are skipped.
QList<QVariantMap> mapsOf(const std::optional<QVariantList> &list)
{
    QList<QVariantMap> maps;
    if (!list)
        return maps;
    for (const QVariant &item : *list) {
        if (kindOf(item) == Kind::Map)
            maps << item.toMap();
    }
    return maps;
}

QList<QVariantMap> titleRows(const QList<QVariantMap> &movies)
{
    QList<QVariantMap> rows;
    // A movie without a usable title still gets a row, under unknownTitle, so the row count
    // matches the number of maps.
    for (const QVariantMap &movie : movies)
        rows << QVariantMap{{QStringLiteral("title"), textFormAt(movie, QStringLiteral("title"), AiBubbleContent::unknownTitle)}};
    return rows;
}

// A rating as a number with one decimal; empty for anything that is not a
// number.
QString ratingText(const QVariant &value)
{
    bool ok = false;
    double rating = 0;
    // The number 7 gives "7.0" and the text " 7.46 " gives "7.5"; text such as "8/10" doesn't
    // parse, and other kinds leave ok false.
    if (kindOf(value) == Kind::Integer || kindOf(value) == Kind::Real)
        rating = value.toDouble(&ok);
    else if (kindOf(value) == Kind::Text)
        rating = value.toString().trimmed().toDouble(&ok);
    if (!ok || !qIsFinite(rating))
        return QString();
    return QString::number(rating, 'f', 1);
}

QVariantMap cardRow(const QVariantMap &item)
{
    const std::optional<QString> path = textFormAt(item, QStringLiteral("thumbnail_1x"));
    // The slug is preferred as the id for the poster URL; the tag stands in only when there is no
    // slug.
    std::optional<QString> id = textFormAt(item, QStringLiteral("slug"));
    if (!id)
        id = textFormAt(item, QStringLiteral("tag"));
    // Carries more keys than the recommendations model is given: thumbnail_1x, hero, type and
    // commonTag are there for openRecommendation. Absent texts become empty strings, except the
    // title.
    return QVariantMap{
        {QStringLiteral("posterUrl"), posterUrlOf(path, id)},
        {QStringLiteral("thumbnail_1x"), path.value_or(QString())},
        {QStringLiteral("title"), textFormAt(item, QStringLiteral("title"), AiBubbleContent::unknownTitle)},
        {QStringLiteral("desc"), textFormAt(item, QStringLiteral("desc")).value_or(QString())},
        {QStringLiteral("rating"), ratingText(item.value(QStringLiteral("imdb")))},
        {QStringLiteral("tag"), textFormAt(item, QStringLiteral("tag")).value_or(QString())},
        {QStringLiteral("hero"), textFormAt(item, QStringLiteral("hero")).value_or(QString())},
        {QStringLiteral("type"), textFormAt(item, QStringLiteral("type")).value_or(QString())},
        {QStringLiteral("commonTag"), textFormAt(item, QStringLiteral("commonTag")).value_or(QString())},
    };
}
} // namespace

// The models are children of this object and are destroyed with it. The names passed here must
// match the keys that readMetadata puts into the rows.
AiBubbleContent::AiBubbleContent(QObject *parent)
    : QObject(parent),
      m_images(new MapListModel({QStringLiteral("source")}, this)),
      m_selectedMovies(new MapListModel({QStringLiteral("title")}, this)),
      m_recommendations(new MapListModel({QStringLiteral("posterUrl"), QStringLiteral("title"), QStringLiteral("desc"),
                                          QStringLiteral("rating"), QStringLiteral("tag")},
                                         this)),
      m_nextAnswers(new MapListModel({QStringLiteral("text")}, this)),
      m_movieRows(new MapListModel({QStringLiteral("title")}, this))
{
}

void AiBubbleContent::setContent(const QString &content)
{
    // An equal value stops here, so setting the same content again doesn't refresh the time label
    // either.
    if (m_content == content)
        return;
    m_content = content;
    Q_EMIT contentChanged();
    update();
}

void AiBubbleContent::setIsUser(bool isUser)
{
    if (m_isUser == isUser)
        return;
    m_isUser = isUser;
    Q_EMIT isUserChanged();
    update();
}

void AiBubbleContent::setType(const QString &type)
{
    if (m_type == type)
        return;
    m_type = type;
    Q_EMIT typeChanged();
    update();
}

void AiBubbleContent::setTimestamp(const QDateTime &timestamp)
{
    if (m_timestamp == timestamp)
        return;
    m_timestamp = timestamp;
    Q_EMIT timestampChanged();
    update();
}

void AiBubbleContent::setMetadata(const QVariantMap &metadata)
{
    if (m_metadata == metadata)
        return;
    m_metadata = metadata;
    Q_EMIT metadataChanged();
    // Must run before update(), so that shownChanged finds the new rows in place. Handlers of
    // metadataChanged run earlier and still see the previous rows.
    readMetadata();
    update();
}

// Every model is set on each call, even with no rows, so nothing from the previous metadata stays
// visible.
void AiBubbleContent::readMetadata()
{
    QList<QVariantMap> images;
    if (const std::optional<QVariantList> paths = listAt(m_metadata, QStringLiteral("images"))) {
        for (const QVariant &path : *paths) {
            if (const std::optional<QString> text = textForm(path))
                images << QVariantMap{{QStringLiteral("source"), QUrl::fromLocalFile(*text).toString()}};
        }
    }
    m_images->setRows(images);

    const std::optional<QVariantList> movies = listAt(m_metadata, QStringLiteral("movies"));
    // True for an empty list too, and for one whose items are all skipped.
    m_hasMovieList = movies.has_value();
    const QList<QVariantMap> movieTitles = titleRows(mapsOf(movies));
    m_selectedMovies->setRows(movieTitles);
    m_movieRows->setRows(movieTitles);

    // Cards and model rows come from the same list in the same order, which lets
    // openRecommendation use a model row as an index into m_cards.
    m_cards.clear();
    for (const QVariantMap &item : mapsOf(listAt(m_metadata, QStringLiteral("data"))))
        m_cards << cardRow(item);
    m_recommendations->setRows(m_cards);

    QList<QVariantMap> answers;
    if (const std::optional<QVariantList> list = listAt(m_metadata, QStringLiteral("next_answer"))) {
        for (const QVariant &item : *list) {
            if (const std::optional<QString> text = textForm(item))
                answers << QVariantMap{{QStringLiteral("text"), *text}};
        }
    }
    m_nextAnswers->setRows(answers);
}

void AiBubbleContent::update()
{
    // The label is relative to this moment and stays as it is until a setter brings another
    // change.
    m_timeLabel = _formatTime(m_timestamp, Clock::instance().now());
    Q_EMIT shownChanged();
}

QString AiBubbleContent::header() const
{
    // Waiting is tested before the error state, so a waiting bubble has no header in either case.
    if (m_isUser || waiting())
        return QString();
    return isError() ? errorHeader : assistantHeader;
}

bool AiBubbleContent::showBuyTokens() const
{
    // The action texts here and in showUpgrade equal creditAction and subscriptionAction of
    // AiAssistantController and must change with them. A missing action reads as an empty string
    // and matches neither.
    return !waiting() && m_metadata.value(QStringLiteral("action")).toString() == QLatin1String("credit_purchase_required");
}

bool AiBubbleContent::showUpgrade() const
{
    const QString action = m_metadata.value(QStringLiteral("action")).toString();
    // Used-up credit offers both buttons, a missing subscription only the upgrade.
    return !waiting()
           && (action == QLatin1String("credit_purchase_required") || action == QLatin1String("subscription_required"));
}

void AiBubbleContent::openRecommendation(int row) const
{
    // QList::at needs a valid index, and the row comes from the caller.
    if (row < 0 || row >= m_cards.size())
        return;
    const QVariantMap &card = m_cards.at(row);
    Constants::openDetailPage(card.value(QStringLiteral("thumbnail_1x")), card.value(QStringLiteral("tag")).toString(),
                              card.value(QStringLiteral("type")).toString(),
                              card.value(QStringLiteral("commonTag")).toString(),
                              card.value(QStringLiteral("hero")).toString());
}

QString AiBubbleContent::_formatTime(const QDateTime &timestamp, const QDateTime &now)
{
    if (!timestamp.isValid())
        return QString();
    // Whole units are rounded down: 3599 seconds show 59 minutes, 7200 show 2 hours. A timestamp
    // ahead of now gives a negative difference and lands in the first branch; from 86400 seconds
    // on, the local clock time appears without a date.
    const qint64 seconds = timestamp.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("همین الان");
    if (seconds < 3600)
        return QStringLiteral("%1 دقیقه پیش").arg(seconds / 60);
    if (seconds < 86400)
        return QStringLiteral("%1 ساعت پیش").arg(seconds / 3600);
    return timestamp.toLocalTime().toString(QStringLiteral("HH:mm"));
}
