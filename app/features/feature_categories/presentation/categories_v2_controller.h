#pragma once

#include "app/core/models/genre_nav_args.h"
#include "app/core/models/home_catagory.h"
#include "app/core/resources/page_status.h"
#include "app/features/feature_categories/data/categories_repository.h"

#include <QObject>
#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class MapListModel;
class QQmlEngine;
class QJSEngine;

// The categories tab's page: its layout, the page state and the genre shown
// in place of the page. One instance for the app, found by type in the
// controller registry (the home shell's back asks it whether a genre is
// open); QML reads it as a singleton.
class CategoriesV2Controller : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(PageStatusEnum::PageStatus status READ status NOTIFY updated)
    Q_PROPERTY(bool genreOpen READ genreOpen NOTIFY updated)
    Q_PROPERTY(QString genreSlug READ genreSlug NOTIFY updated)
    Q_PROPERTY(QString genreTitle READ genreTitle NOTIFY updated)
    Q_PROPERTY(QString genreImage READ genreImage NOTIFY updated)
    // {"section", "position"}: the promotion rows with content, in order.
    Q_PROPERTY(QAbstractListModel *promoRows READ promoRows CONSTANT)
    // {"kind" ("genre_grid", "genre_row" or "collection"), "rowId", "title",
    // "items", "count"}: the rows drawn below the banners on success.
    Q_PROPERTY(QAbstractListModel *contentRows READ contentRows CONSTANT)

public:
    explicit CategoriesV2Controller(std::shared_ptr<CategoriesRepository> repository, QObject *parent = nullptr);
    ~CategoriesV2Controller() override;

    static CategoriesV2Controller *create(QQmlEngine *, QJSEngine *);

    PageStatus status() const { return m_status; }
    const std::optional<HomeCatagory> &layout() const { return m_layout; }
    // The rows of the layout; none without one.
    QList<HomeCatagoryItemModel> rows() const;
    const std::optional<GenreNavArgs> &selectedGenre() const { return m_selectedGenre; }
    bool genreOpen() const { return m_selectedGenre.has_value(); }
    QString genreSlug() const;
    QString genreTitle() const;
    QString genreImage() const;
    QAbstractListModel *promoRows() const;
    QAbstractListModel *contentRows() const;

    // The page state is final when it completes. A refresh keeps what is on
    // screen until the answer.
    QCoro::Task<> load(bool refresh = false);
    Q_INVOKABLE void reload(bool refresh = false);
    void openGenre(const GenreNavArgs &args);
    Q_INVOKABLE void closeGenre();

    // A genre card's tap: nothing for an empty slug.
    Q_INVOKABLE void openGenreCard(const QString &slug, const QString &title, const QString &image);
    // The "بیشتر" of content row `row`: the collection's full list, only
    // while "logined" is the boolean true.
    Q_INVOKABLE bool openCollection(int row);

    // The genre grid's columns for the width inside its inset: the whole
    // part of (W + 10) / 178 within 2 ... 6; 2 for no width.
    Q_INVOKABLE static int genreGridColumns(double width);
    // Cards a grid of `count` shows: 56 until it is expanded.
    Q_INVOKABLE static int genreGridShown(int count, bool expanded);
    // Pills a genre row shows: at most 8.
    Q_INVOKABLE static int genreRowShown(int count);

    static constexpr int genreGridCap = 56;
    static constexpr int genreRowCap = 8;

Q_SIGNALS:
    void updated();

private:
    void publish();

    std::shared_ptr<CategoriesRepository> m_repository;
    std::optional<HomeCatagory> m_layout;
    PageStatus m_status = PageStatus::loading;
    std::optional<GenreNavArgs> m_selectedGenre;
    QList<HomeCatagoryItemModel> m_contentRows;
    MapListModel *m_promoRows;
    MapListModel *m_contentRowsModel;
};

// The registered controller, or a new one over a new CategoriesRepositoryImpl,
// registered now (its first load starts then).
CategoriesV2Controller *ensureCategoriesController();
// Selects tab 4 when the home shell shows another tab.
void showCategoriesTab();
// The genre in place of the categories page, on tab 4.
void openGenreInCategories(const GenreNavArgs &args);
