#pragma once

// The seams of genres and categories.
// What a seam is, and findSeam: seams.h.

#include "app/core/services/seams.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

struct HomeCatagory;
struct Zhanner;

// The categories tab's rows, from its layout document and the collections
// fetched for it (by slug).
class CategoriesLayoutMapping
{
public:
    static constexpr const char *seamName = "CategoriesLayoutMapping";
    virtual ~CategoriesLayoutMapping() = default;
    virtual HomeCatagory mapCategoriesLayout(const QVariantMap &layout,
                                             const QMap<QString, QVariantMap> &collections) = 0;
};

// The genre the categories tab shows in place of its page, as the home
// shell's back sees it. Absent: no genre is open.
class CategoriesOpenGenre
{
public:
    static constexpr const char *seamName = "CategoriesOpenGenre";
    virtual ~CategoriesOpenGenre() = default;
    virtual bool genreOpen() const = 0;
    virtual void closeGenre() = 0;
};

// The legacy genre list that the classic home's genre strip shows. Filled by
// the genres; absent, the strip has no tiles.
class LegacyHomeGenres
{
public:
    static constexpr const char *seamName = "LegacyHomeGenres";
    virtual ~LegacyHomeGenres() = default;
    // The genres, or nothing when they could not be loaded (logged).
    virtual QCoro::Task<std::optional<QList<Zhanner>>> loadLegacyGenres() = 0;
};

// How every screen opens a genre: the v2 genre page or, on the legacy
// server, the legacy genre page. Filled by the genres; absent, the caller
// pushes its route itself.
class GenreNavigation
{
public:
    static constexpr const char *seamName = "GenreNavigation";
    virtual ~GenreNavigation() = default;
    virtual void open(const QString &slug, const std::optional<QString> &title,
                      const std::optional<QString> &image) = 0;
};
