#pragma once

#include "app/core/models/search_video.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <functional>

// One row of the quick-actions panel.
struct QuickActionItem
{
    // What the panel answers when the row is pressed.
    QString id;
    // A glyph name of the app's icon font (AppIcon).
    QString icon;
    QString label;
    QColor accent;
    std::function<void()> action;
};

// The long-press panel of a title card: favourite, my list, download (films
// only), share and details. The panel is a modal dialog of the overlay host;
// every action closes it first and then runs, so its work goes on after the
// panel is gone. No action throws to its caller: each shows its own messages.
class MovieQuickActions
{
public:
    // The QML type that draws the panel.
    static inline const QString view = QStringLiteral("MovieQuickActionsPanel");

    // Receives the panel's dismiss callback and answers the rows.
    using ActionsBuilder = std::function<QList<QuickActionItem>(std::function<void()> dismiss)>;

    // The card's long press: the panel with the five actions; `onDetails` is
    // the card's own tap action.
    static void show(const SearchVideo &item, std::function<void()> onDetails);
    // Shows the panel of `item` with the rows `builder` gives and runs the
    // row picked; a tap outside closes it without running anything. Nothing
    // without a dialog presenter (no screen to show it over).
    static QCoro::Task<> openDialog(SearchVideo item, ActionsBuilder builder);

    // The five rows in their order; the download row only for films.
    static QList<QuickActionItem> actionsFor(const SearchVideo &item, const std::function<void()> &dismiss,
                                             std::function<void()> onDetails);
    // The panel's properties: title, poster, rating and the rows (without
    // their callbacks).
    static QVariantMap panelProperties(const SearchVideo &item, const QList<QuickActionItem> &actions);

    // Favourite toggle through the title page's use case.
    static QCoro::Task<> toggleFavorite(SearchVideo item);
    // Add to the signed-in profile's watch list (v2), or the legacy bookmark.
    static QCoro::Task<> addToMyList(SearchVideo item);
    // Puts shareText on the clipboard and says so.
    static void share(const SearchVideo &item);
    // The title, its in-app link and the website address.
    static QString shareText(const SearchVideo &item);
};
