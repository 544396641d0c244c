/*
 * Loads artists and one artist's titles page by page, keeps them in lists and copies these into
 * the row models the screens read. The list and the titles each have their own page counter,
 * status and generation. A reload raises the generation, resets the counter to -1, empties the
 * list and starts a load; a load remembers the generation before it waits and drops its answer if
 * the number has changed since. The search text is kept between reloads and read when a load
 * starts, so it must be set before reloadList().
 */
#include "app/features/feature_artist/presentation/artist_list_controller.h"

#include "app/core/config/media_hosts.h"
#include "app/core/media/poster_image_tier.h"
#include "app/core/models/map_list_model.h"
#include "app/core/services/global_controllers.h"
#include "app/core/widgets/load_footer_state.h"
#include "app/features/feature_artist/domain/artist_page_use_cases.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"

#include <QPointer>

#include <cmath>

namespace {
// The same keys artistRow() fills; change both together. kArtistTitleKeys goes with showTitles()
// in the same way.
const QStringList kArtistRowKeys{"name", "tag", "avatar", "picture", "artist"};
const QStringList kArtistTitleKeys{"video", "poster"};

// The avatar address is built from the tag, the picture from the record's own path. The whole
// record goes along under "artist", the map startArtistPage() decodes again.
QVariantMap artistRow(const ArtistItemData &artist)
{
    return QVariantMap{{"name", artist.artist_name.value_or(QString())},
                       {"tag", artist.artist_tag.value_or(QString())},
                       {"avatar", ArtistListController::avatarUrl(artist.artist_tag)},
                       {"picture", imageUrlOf(artist.artist_pic)},
                       {"artist", artist.toJson().toVariantMap()}};
}
} // namespace

ArtistListController::ArtistListController(std::shared_ptr<ArtistPageUseCases> useCases, QObject *parent)
    : QObject(parent),
      m_useCases(std::move(useCases)),
      m_artistsModel(new MapListModel(kArtistRowKeys, this)),
      m_titlesModel(new MapListModel(kArtistTitleKeys, this))
{
}

ArtistListController::~ArtistListController() = default;

ArtistListController *ArtistListController::create(QQmlEngine *, QJSEngine *)
{
    return qmlGlobalController<ArtistListController>();
}

QAbstractListModel *ArtistListController::artistsModel() const { return m_artistsModel; }
QAbstractListModel *ArtistListController::titlesModel() const { return m_titlesModel; }

int ArtistListController::caretAfterTap(int cursor, int selectionStart, int selectionEnd, int length)
{
    // With 5 characters, a bare caret at 4 moves to 5, and one at 2 stays. A selection is left
    // alone, and so is an empty field, where there is no last character.
    if (selectionStart == selectionEnd && length > 0 && cursor == length - 1)
        return length;
    return cursor;
}

int ArtistListController::artistGridColumns(double width)
{
    if (width - 20 <= 0)
        return 4;
    // Width 800 gives 790 / 140 = 5.6, so 5 columns. Width 360 gives 2, raised to 4; width 1400
    // gives 9, lowered to 8.
    const int fitting = int(std::floor((width - 20 + 10) / 140));
    return fitting < 4 ? 4 : fitting > 8 ? 8 : fitting;
}

QString ArtistListController::avatarUrl(const std::optional<QString> &tag)
{
    return MediaHosts::artistsImageBase() + QStringLiteral("/orvanta/image/artists/300/") + tag.value_or(QString())
        + QStringLiteral(".jpg");
}

QString ArtistListController::pictureUrl(const QVariantMap &artist) const
{
    const QVariant path = artist.value(QStringLiteral("artist_pic"));
    return path.isNull() ? QString() : imageUrlOf(path.toString());
}

QCoro::Task<> ArtistListController::getArtists(LoadFooterState *footer)
{
    // Taken before the wait, to be compared with the member after it.
    const quint64 generation = m_listGeneration;
    // The counter starts at -1, so the first page asked for is 0. It moves before the wait, so a
    // call made meanwhile asks for the page after this one.
    const int page = ++m_artistsPage;
    // No signal here: reloadList() has already announced the loading state, and for a further page
    // the status is announced by showArtists() once the answer is in.
    m_artistsStatus = PageStatus::loading;
    // Both the footer and this controller may be destroyed during the wait. The guards turn null
    // then, so no member may be read before self is checked.
    QPointer<LoadFooterState> footerAlive(footer);
    QPointer<ArtistListController> self(this);
    const std::optional<QString> name = m_searchText;
    const DataState<QList<ArtistItemData>> answer = co_await m_useCases->getArtists(page, name);
    // An outdated answer must leave before the failure branch: reloadList() has reset the counter,
    // and lowering it again would spoil the new list's paging.
    if (!self || generation != m_listGeneration)
        co_return;
    if (answer.isFailed()) {
        debugLog(QStringLiteral("artist.php: ") + answer.error().value_or(QString()));
        // The same page is asked for again by the next pull.
        --m_artistsPage;
        m_artistsStatus = PageStatus::error;
        if (footerAlive)
            footerAlive->loadFailed();
        // The rows are unchanged, but this also emits artistsChanged, which tells the screen of
        // the new status.
        showArtists();
        co_return;
    }
    const QList<ArtistItemData> found = answer.value();
    if (found.isEmpty()) {
        // The status speaks of the last page asked for, not of the list: artists from earlier
        // pages stay in place.
        m_artistsStatus = PageStatus::empty;
        if (footerAlive)
            footerAlive->loadNoData();
        showArtists();
        co_return;
    }
    m_artistsStatus = PageStatus::success;
    m_artists.append(found);
    showArtists();
    if (footerAlive)
        footerAlive->loadComplete();
}

QCoro::Task<> ArtistListController::getArtistVideos(ArtistItemData artist)
{
    const quint64 generation = m_titlesGeneration;
    const int page = ++m_titlesPage;
    m_titlesStatus = PageStatus::loading;
    QPointer<ArtistListController> self(this);
    const QString name = artist.artist_name.value_or(QString());
    const QString tag = artist.artist_tag.value_or(QString());
    const DataState<QList<SearchVideo>> answer = co_await m_useCases->getArtistVideos(page, name, tag);
    if (!self || generation != m_titlesGeneration)
        co_return;
    if (answer.isFailed()) {
        debugLog(QStringLiteral("artist titles: ") + answer.error().value_or(QString()));
        // Steps back so that the next call asks for the failed page again and leaves no gap.
        --m_titlesPage;
        m_titlesStatus = PageStatus::error;
    } else {
        const QList<SearchVideo> found = answer.value();
        m_titlesStatus = found.isEmpty() ? PageStatus::empty : PageStatus::success;
        m_titles.append(found);
    }
    showTitles();
}

void ArtistListController::setSearchActive(bool active)
{
    m_searchActive = active;
    Q_EMIT searchStateChanged();
}

void ArtistListController::reloadList()
{
    // Raised before the new load starts, which then reads the new number, while loads still
    // waiting hold an older one.
    ++m_listGeneration;
    m_artistsPage = -1;
    m_artists.clear();
    m_artistsStatus = PageStatus::loading;
    showArtists();
    startDetached(getArtists(), QStringLiteral("artist list"));
}

void ArtistListController::startList() { reloadList(); }

void ArtistListController::loadMore(LoadFooterState *footer)
{
    startDetached(getArtists(footer), QStringLiteral("artist list page"));
}

void ArtistListController::searchEdited(const QString &text)
{
    m_fieldText = text;
    m_searchText = text;
    reloadList();
    // Last, because its signal also announces the two texts set above. Emptying the field by hand
    // ends the active state here; clearSearch() leaves it as it is.
    setSearchActive(!text.isEmpty());
}

void ArtistListController::searchSubmitted(const QString &text)
{
    m_fieldText = text;
    m_searchText = text;
    reloadList();
    Q_EMIT searchStateChanged();
}

void ArtistListController::clearSearch()
{
    m_fieldText.clear();
    // The text becomes empty but stays present. The request therefore carries "name" as an
    // ordinary pair, not in the bare form used before the first search.
    m_searchText = QString();
    reloadList();
    Q_EMIT searchStateChanged();
}

int ArtistListController::searchTapped(int cursor, int selectionStart, int selectionEnd, int length)
{
    setSearchActive(true);
    return caretAfterTap(cursor, selectionStart, selectionEnd, length);
}

void ArtistListController::startArtistPage(const QVariantMap &artist)
{
    // Makes titles still on their way for the artist opened before count as outdated, so they
    // can't mix with this one's.
    ++m_titlesGeneration;
    m_titlesPage = -1;
    m_titles.clear();
    m_titlesStatus = PageStatus::loading;
    showTitles();
    ArtistItemData record;
    // A map that can't be decoded is only logged. The record then stays at its defaults and the
    // request goes out all the same.
    try {
        record = ArtistItemData::fromJson(artist);
    } catch (...) {
        debugLog(QStringLiteral("artist page: ") + describeException(std::current_exception()));
    }
    startDetached(getArtistVideos(record), QStringLiteral("artist page"));
}

void ArtistListController::showArtists()
{
    QList<QVariantMap> rows;
    rows.reserve(m_artists.size());
    for (const ArtistItemData &artist : m_artists)
        rows << artistRow(artist);
    // The model gets the complete list each time, not just the new page, so an emptied list clears
    // it too.
    m_artistsModel->setRowsAppending(std::move(rows));
    Q_EMIT artistsChanged();
}

void ArtistListController::showTitles()
{
    QList<QVariantMap> rows;
    rows.reserve(m_titles.size());
    for (const SearchVideo &title : m_titles)
        rows << QVariantMap{{"video", title.toJson().toVariantMap()}, {"poster", QString()}};
    m_titlesModel->setRows(std::move(rows));
    Q_EMIT titlesChanged();
}
