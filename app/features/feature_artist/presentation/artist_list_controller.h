#pragma once

#include "app/core/models/artist_models.h"
#include "app/core/models/search_video.h"
#include "app/core/resources/page_status.h"

#include <QAbstractListModel>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ArtistPageUseCases;
class LoadFooterState;
class MapListModel;

// The artists the list shows, with its search, and the titles of the artist
// page opened last. One for the whole run, shared by both screens, so the
// search survives leaving the list.
//
// Every reload of the list (a keystroke, a submit, the clear button, a new
// visit) starts a new generation: only the answers of the newest apply, so
// a slow answer of an earlier search never joins the list. A page that
// fails is asked for again by the next pull.
class ArtistListController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(PageStatusEnum::PageStatus artistsStatus READ artistsStatus NOTIFY artistsChanged)
    Q_PROPERTY(QAbstractListModel *artists READ artistsModel CONSTANT)
    Q_PROPERTY(int artistCount READ artistCount NOTIFY artistsChanged)
    Q_PROPERTY(QString searchText READ searchTextOrEmpty NOTIFY searchStateChanged)
    Q_PROPERTY(QString fieldText READ fieldText NOTIFY searchStateChanged)
    Q_PROPERTY(bool searchActive READ searchActive NOTIFY searchStateChanged)
    Q_PROPERTY(PageStatusEnum::PageStatus titlesStatus READ titlesStatus NOTIFY titlesChanged)
    Q_PROPERTY(QAbstractListModel *titles READ titlesModel CONSTANT)
    Q_PROPERTY(int titleCount READ titleCount NOTIFY titlesChanged)

public:
    explicit ArtistListController(std::shared_ptr<ArtistPageUseCases> useCases, QObject *parent = nullptr);
    ~ArtistListController() override;
    static ArtistListController *create(QQmlEngine *, QJSEngine *);

    // The next page of artists; with a footer, the footer follows the load.
    QCoro::Task<> getArtists(LoadFooterState *footer = nullptr);
    // The first page of the artist's titles.
    QCoro::Task<> getArtistVideos(ArtistItemData artist);
    Q_INVOKABLE void setSearchActive(bool active);

    // --- What the screens call ---------------------------------------------
    // The list screen's start: the first page with the kept search text.
    Q_INVOKABLE void startList();
    // The grid pulled past its end.
    Q_INVOKABLE void loadMore(LoadFooterState *footer);
    Q_INVOKABLE void searchEdited(const QString &text);
    Q_INVOKABLE void searchSubmitted(const QString &text);
    Q_INVOKABLE void clearSearch();
    // A tap in the field: active, and the caret's place after the tap.
    Q_INVOKABLE int searchTapped(int cursor, int selectionStart, int selectionEnd, int length);
    // The artist page's start, from an artist row's "artist" map.
    Q_INVOKABLE void startArtistPage(const QVariantMap &artist);
    Q_INVOKABLE int columns(double width) const { return artistGridColumns(width); }
    // The artist page's picture: the "artist_pic" path as an image address.
    Q_INVOKABLE QString pictureUrl(const QVariantMap &artist) const;

    // --- State --------------------------------------------------------------
    PageStatus artistsStatus() const { return m_artistsStatus; }
    const QList<ArtistItemData> &artists() const { return m_artists; }
    int artistsPage() const { return m_artistsPage; }
    const std::optional<QString> &searchText() const { return m_searchText; }
    QString fieldText() const { return m_fieldText; }
    bool searchActive() const { return m_searchActive; }
    PageStatus titlesStatus() const { return m_titlesStatus; }
    const QList<SearchVideo> &titles() const { return m_titles; }
    int titlesPage() const { return m_titlesPage; }
    int artistCount() const { return int(m_artists.size()); }
    int titleCount() const { return int(m_titles.size()); }
    QAbstractListModel *artistsModel() const;
    QAbstractListModel *titlesModel() const;

    // Where the caret goes after a tap: collapsed just before the last
    // character, to the end; else where it is.
    static int caretAfterTap(int cursor, int selectionStart, int selectionEnd, int length);
    // 4 to 8 columns of 140 for the width.
    static int artistGridColumns(double width);
    // "<artists image base>/orvanta/image/artists/300/<tag>.jpg".
    static QString avatarUrl(const std::optional<QString> &tag);

Q_SIGNALS:
    void artistsChanged();
    void searchStateChanged();
    void titlesChanged();

private:
    QString searchTextOrEmpty() const { return m_searchText.value_or(QString()); }
    void reloadList();
    void showArtists();
    void showTitles();

    std::shared_ptr<ArtistPageUseCases> m_useCases;
    PageStatus m_artistsStatus = PageStatus::loading;
    QList<ArtistItemData> m_artists;
    int m_artistsPage = -1;
    quint64 m_listGeneration = 0;
    std::optional<QString> m_searchText;
    bool m_searchActive = false;
    QString m_fieldText;
    PageStatus m_titlesStatus = PageStatus::loading;
    QList<SearchVideo> m_titles;
    int m_titlesPage = -1;
    quint64 m_titlesGeneration = 0;
    MapListModel *m_artistsModel;
    MapListModel *m_titlesModel;
};
