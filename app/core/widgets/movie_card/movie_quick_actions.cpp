/*
 * Builds the rows of a card's quick-actions panel, shows the panel as a dialog and runs the row
 * whose id comes back. Long work runs as detached coroutines that own copies of the item, since
 * the card and the panel may be gone before it ends. Favourites, and the list when the v2 API is
 * off, go through one shared toggle; with v2 on, the list goes to the watchlist service and needs
 * a profile session. After a save, a title page open on the same tag is updated and a snack
 * message tells the outcome.
 */
#include "app/core/widgets/movie_card/movie_quick_actions.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_lists_service.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/app_settings.h"
#include "app/core/resources/data_state.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_title.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/user_info_service.h"
#include "app/core/widgets/movie_card/movie_card_rules.h"
#include "app/core/widgets/my_snack_bar.h"
#include "toolkit/async.h"
#include "toolkit/router.h"

#include <QClipboard>
#include <QGuiApplication>

#include <memory>

namespace {
const QString kError = QStringLiteral("خطا");
const QString kSuccess = QStringLiteral("موفق");
const QString kRemoved = QStringLiteral("حذف شد");
const QString kSomethingWrong = QStringLiteral("مشکلی پیش آمد");
const QString kSignInFirst = QStringLiteral("لطفا ابتدا وارد حساب کاربری شوید");
const QString kWatchlistSignIn = QStringLiteral("برای افزودن به لیست تماشا ابتدا وارد شوید");

enum class PageFlag { liked, bookmarked };

// Keeps an open title page of the same title in step with what was saved.
// Its failures are not the action's: they are dropped.
void syncOpenTitlePage(const SearchVideo &item, PageFlag flag, bool value)
{
    // The save has already succeeded when this runs, so an exception here must not reach the
    // caller, which would report the whole action as failed.
    try {
        DetailPageSync *page = locator().find<DetailPageSync>();
        if (!page)
            return;
        const QString tag = item.tag.value_or(QString());
        // A page open on another title must keep its own marks, so only an equal tag is updated.
        if (page->currentTag() != tag)
            return;
        if (flag == PageFlag::liked)
            page->setLiked(value);
        else
            page->setBookmarked(value);
    } catch (...) {
    }
}

QString titleOf(const SearchVideo &item) { return item.title.value_or(QString()); }

// The sign-in notice of an action that needs a profile, and the sign-in page.
void askToSignIn(const QString &message)
{
    // The mode is set outright, so the notice does not depend on which words its title holds.
    MySnackBar::Options options;
    options.title = QStringLiteral("ورود");
    options.mode = AlertMode::info;
    MySnackBar::show(message, std::move(options));
    Router::instance().toNamed(AppRoutes::loginScreen);
}

// The v2 lists belong to a profile: without a session that has one, nothing
// can be saved, so the actions ask for a sign-in instead of saying "added".
bool v2WithoutProfile() { return useV2Api() && (!UserInfoService::isLoggedIn() || !hasProfileSession()); }

// The use case's answer to a favourite or bookmark toggle, as messages.
void reportToggle(const SearchVideo &item, const DataState<QString> &result, PageFlag flag)
{
    if (!result.isSuccess())
        return;
    // Only the answer "removed" means the mark was taken off; another text, or none at all, counts
    // as added.
    const bool removed = result.data().value_or(QString()) == QLatin1String("removed");
    // The page receives the state after the toggle: "removed" gives false, anything else true.
    syncOpenTitlePage(item, flag, !removed);
    const bool liked = flag == PageFlag::liked;
    if (removed) {
        if (liked)
            MySnackBar::showMessage(kRemoved, titleOf(item) + QStringLiteral(" از علاقه‌مندی‌ها حذف شد"),
                                    AlertMode::warning);
        else
            MySnackBar::showMessage(kRemoved, titleOf(item) + QStringLiteral(" از لیست شما حذف شد"));
        return;
    }
    MySnackBar::showMessage(kSuccess, titleOf(item)
                                          + (liked ? QStringLiteral(" به علاقه‌مندی‌ها اضافه شد")
                                                   : QStringLiteral(" به لیست شما اضافه شد")));
}

// Favourite or legacy bookmark: the signed-in user's tag, then the use case.
QCoro::Task<> toggleThroughUseCase(SearchVideo item, PageFlag flag)
{
    // Callers start this detached, so nobody is waiting to catch an exception; it is turned into a
    // message here.
    try {
        TitleMarkToggles *marks = findSeam<TitleMarkToggles>();
        if (!marks) {
            MySnackBar::showMessage(kError, kSomethingWrong);
            co_return;
        }
        // The use case identifies the user by this stored tag. An empty one is taken as not signed
        // in, and the request is not sent.
        const QString userTag = localStoreText(StoredKeys::userTag);
        if (userTag.isEmpty()) {
            MySnackBar::showMessage(kError, kSignInFirst);
            co_return;
        }
        const QString tag = item.tag.value_or(QString());
        // The same word is sent on each press; whether the mark was set or cleared is learned from
        // the answer, in reportToggle.
        const QString add = QStringLiteral("add");
        // The optional starts empty and is filled by whichever branch runs, so no placeholder
        // result has to be made first.
        std::optional<DataState<QString>> result;
        if (flag == PageFlag::liked) {
            DataState<QString> answer = co_await marks->favoriteVideo(tag, userTag, add);
            result.emplace(std::move(answer));
        } else {
            DataState<QString> answer = co_await marks->bookmarkVideo(tag, userTag, add);
            result.emplace(std::move(answer));
        }
        reportToggle(item, *result, flag);
    } catch (...) {
        MySnackBar::showMessage(kError, kSomethingWrong);
    }
}

QString watchlistContentType(const SearchVideo &item)
{
    const QString type = item.type.value_or(QString());
    // Both series spellings are sent as "series"; an absent type is sent as "movie".
    return type == QLatin1String("session") || type == QLatin1String("series") ? QStringLiteral("series")
                                                                                : QStringLiteral("movie");
}

void reportAddedToList(const SearchVideo &item)
{
    // Adding to the v2 list has one outcome, so the page's bookmark is set to true without reading
    // an answer.
    syncOpenTitlePage(item, PageFlag::bookmarked, true);
    MySnackBar::showMessage(kSuccess, titleOf(item) + QStringLiteral(" به لیست شما اضافه شد"));
}

QVariantMap rowOf(const QuickActionItem &action)
{
    // The callback cannot travel to QML in this map, so the id is the link back to it: openDialog
    // matches the returned id against its own list.
    return QVariantMap{{QStringLiteral("id"), action.id},
                       {QStringLiteral("icon"), action.icon},
                       {QStringLiteral("label"), action.label},
                       {QStringLiteral("accent"), action.accent}};
}
} // namespace

void MovieQuickActions::show(const SearchVideo &item, std::function<void()> onDetails)
{
    // The desktop has no haptics: straight to the panel.
    const SearchVideo shown = item;
    // The builder holds copies of the item and the tap action because the panel stays open after
    // this call returns, when the caller's reference may no longer be valid.
    ActionsBuilder builder = [shown, onDetails](std::function<void()> dismiss) {
        return actionsFor(shown, dismiss, onDetails);
    };
    startDetached(openDialog(shown, std::move(builder)), QStringLiteral("quick actions"));
}

QCoro::Task<> MovieQuickActions::openDialog(SearchVideo item, ActionsBuilder builder)
{
    // Looked up for each opening, so a missing presenter simply means no panel.
    DialogPresenter *presenter = findSeam<DialogPresenter>();
    if (!presenter)
        co_return;
    // The panel closes itself before an action runs; dismissing it again is
    // then a no-op.
    auto open = std::make_shared<bool>(true);
    // Each row's callback holds a copy of this function, and all copies share one flag, so the
    // panel is closed at most once. The presenter is looked up again instead of captured, since it
    // may have left the registry by then.
    std::function<void()> dismiss = [open] {
        if (!*open)
            return;
        *open = false;
        if (DialogPresenter *p = locator().find<DialogPresenter>())
            p->closeTopDialog();
    };
    // The list stays in the coroutine's frame while the panel is open, so the callbacks are still
    // there when the answer arrives.
    const QList<QuickActionItem> actions = builder(dismiss);
    const QVariantMap properties = panelProperties(item, actions);
    // Waits until the panel has closed. The flag is cleared right after, before a row runs;
    // otherwise the row's own dismiss would close whatever dialog is on top by then.
    const QVariant answer = co_await presenter->showDialog(view, properties);
    *open = false;
    // An answer that is empty or has no text form means no row was picked.
    const QString picked = answer.toString();
    if (picked.isEmpty())
        co_return;
    for (const QuickActionItem &action : actions) {
        // The answer "share" runs the share row and stops the search. A row with an empty callback
        // is passed over, because calling an empty std::function throws.
        if (action.id == picked && action.action) {
            action.action();
            break;
        }
    }
}

QList<QuickActionItem> MovieQuickActions::actionsFor(const SearchVideo &item, const std::function<void()> &dismiss,
                                                     std::function<void()> onDetails)
{
    QList<QuickActionItem> actions;
    // The callbacks capture the item and dismiss by value, as they run after this function has
    // returned. Each calls dismiss first, so a row invoked while the panel is still open closes it
    // before its work starts.
    actions.append(QuickActionItem{QStringLiteral("favorite"), QStringLiteral("favorite_border"),
                    QStringLiteral("افزودن به علاقه‌مندی‌ها"), QColor(0xF4, 0x43, 0x36), [item, dismiss] {
                        dismiss();
                        // The coroutine takes the item by value, so its copy lives in the
                        // coroutine's own frame and outlasts this callback.
                        startDetached(toggleFavorite(item), QStringLiteral("favourite"));
                    }});
    actions.append(QuickActionItem{QStringLiteral("my_list"), QStringLiteral("bookmark_border"), QStringLiteral("افزودن به لیست من"),
                    QColor(0x21, 0x96, 0xF3), [item, dismiss] {
                        dismiss();
                        startDetached(addToMyList(item), QStringLiteral("my list"));
                    }});
    // Types "video" and "movie" give five rows, other types four. Rows are found by id, so the
    // missing one does not disturb the others.
    if (MovieCardRules::offersDownload(item.type))
        actions.append(QuickActionItem{QStringLiteral("download"), QStringLiteral("download"), QStringLiteral("دانلود"),
                        QColor(0x4C, 0xAF, 0x50), [dismiss] {
                            dismiss();
                            // The row only shows a notice and starts no transfer, which is why it
                            // captures no item.
                            MySnackBar::showMessage(QStringLiteral("دانلود"),
                                                    QStringLiteral("دانلود فقط در اپلیکیشن موبایل امکان‌پذیر است"));
                        }});
    actions.append(QuickActionItem{QStringLiteral("share"), QStringLiteral("share"), QStringLiteral("اشتراک‌گذاری"),
                    QColor(0xFF, 0x98, 0x00), [item, dismiss] {
                        dismiss();
                        share(item);
                    }});
    actions.append(QuickActionItem{QStringLiteral("details"), QStringLiteral("info_outline"), QStringLiteral("مشاهده جزئیات"),
                    QColor(0x9C, 0x27, 0xB0), [dismiss, onDetails] {
                        dismiss();
                        // A card may pass no tap action; the row then just closes the panel.
                        if (onDetails)
                            onDetails();
                    }});
    return actions;
}

QVariantMap MovieQuickActions::panelProperties(const SearchVideo &item, const QList<QuickActionItem> &actions)
{
    QVariantList rows;
    for (const QuickActionItem &action : actions)
        rows.append(rowOf(action));
    // The rating is trimmed so that a blank one reaches the panel as empty text.
    return QVariantMap{{QStringLiteral("title"), titleOf(item)},
                       {QStringLiteral("poster"), item.posterUrl()},
                       {QStringLiteral("imdb"), item.imdb.value_or(QString()).trimmed()},
                       {QStringLiteral("actions"), rows}};
}

QCoro::Task<> MovieQuickActions::toggleFavorite(SearchVideo item)
{
    // This check applies only with the v2 API on. Otherwise the shared toggle makes its own check
    // of the stored user tag.
    if (v2WithoutProfile()) {
        askToSignIn(kSignInFirst);
        co_return;
    }
    // Awaited, so this task completes only after the answer has been reported.
    co_await toggleThroughUseCase(std::move(item), PageFlag::liked);
}

QCoro::Task<> MovieQuickActions::addToMyList(SearchVideo item)
{
    // Decided before the profile check, because the legacy bookmark does not need a profile
    // session.
    if (!useV2Api()) {
        co_await toggleThroughUseCase(std::move(item), PageFlag::bookmarked);
        co_return;
    }
    if (v2WithoutProfile()) {
        askToSignIn(kWatchlistSignIn);
        co_return;
    }
    // The watchlist service is given the record's id, whereas the legacy toggles are given its
    // tag; without an id there is nothing to add.
    const QString id = item.id.value_or(QString());
    if (id.isEmpty())
        co_return;
    const QString contentType = watchlistContentType(item);
    try {
        // The service lookup sits inside the try with the request, so an exception from either is
        // shown as a message.
        co_await locator().get<V2WatchlistService>().add(id, contentType);
    } catch (...) {
        MySnackBar::showMessage(kError, describeException(std::current_exception()));
        co_return;
    }
    // Reached only when the add finished without throwing, since the catch block returns.
    reportAddedToList(item);
}

QString MovieQuickActions::shareText(const SearchVideo &item)
{
    // A configured address wins; one that is blank after trimming gives way to the built-in
    // address.
    QString website = ApiBaseUrlResolver::envRaw(AppSettings::publicWebsiteUrlKey).trimmed();
    if (website.isEmpty())
        website = AppSettings::publicWebsiteUrl;
    // The text is the title, the in-app path on the next line, an empty line, then the invitation
    // and the website address on a line of its own.
    return titleOf(item) + QStringLiteral(" \n")
           // The poster as the record holds it (already resolved when read).
           + DeepLinkingHelper::detailPath(item.tag.value_or(QString()), item.thumbnail1x.value_or(QString()),
                                           item.type)
           + QStringLiteral("\n\n دانلود اپلیکیشن Lunaveo! از لینک زیر \n ") + website;
}

void MovieQuickActions::share(const SearchVideo &item)
{
    try {
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Thrown to reach the catch below, so a missing clipboard and a failed copy give the same
        // message.
        if (!clipboard)
            throw std::runtime_error("no clipboard");
        clipboard->setText(shareText(item));
        // Said only after the text was handed over, so an exception while building it never
        // reports a copy.
        MySnackBar::showMessage(QStringLiteral("کپی شد"), QStringLiteral("لینک فیلم در کلیپ‌بورد کپی شد"));
    } catch (...) {
        MySnackBar::showMessage(kError, QStringLiteral("امکان کپی لینک وجود ندارد"));
    }
}
