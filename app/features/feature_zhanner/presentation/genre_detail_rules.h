#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The measures and texts of the v2 genre page, from the page width W (the
// window's, at most 1400).
int genreGridColumns(double width);
// The hero's height under a top inset.
double genreHeroHeight(double width, double topInset);
// The top title's size and the large bottom title's.
int genreHeroTitleSize(double width);
int genreHeroLargeTitleSize(double width);
// How many of the first results have their pictures fetched ahead.
int genrePreloadCount(double width);
// The +18 explanation instead of the plain empty line: the switch is off
// and the slug or title speaks of adult content.
bool genreShowsMatureNotice(const QString &slug, const QString &displayTitle, bool showMature);
// "۴۵ عنوان".
QString genreCountText(qint64 count);
// The sort row's label: "دوبله" with the dubbed filter, else the sort's.
QString genreSortLabel(int sort, bool dubbedOnly);

// The rules above for QML (singleton `GenreDetailRules`).
class GenreDetailRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit GenreDetailRules(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE double padding(double width) const;
    Q_INVOKABLE int columns(double width) const { return genreGridColumns(width); }
    Q_INVOKABLE double heroHeight(double width, double topInset) const { return genreHeroHeight(width, topInset); }
    Q_INVOKABLE int heroTitleSize(double width) const { return genreHeroTitleSize(width); }
    Q_INVOKABLE int heroLargeTitleSize(double width) const { return genreHeroLargeTitleSize(width); }
    Q_INVOKABLE QString countText(qint64 count) const { return genreCountText(count); }
    Q_INVOKABLE QString sortLabel(int sort, bool dubbedOnly) const { return genreSortLabel(sort, dubbedOnly); }
    // Reads the stored mature-content switch.
    Q_INVOKABLE bool showsMatureNotice(const QString &slug, const QString &displayTitle) const;
};
