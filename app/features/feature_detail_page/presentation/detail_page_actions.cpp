/*
 * Carries out the taps on the title page's controls. The playing operations follow one path: copy
 * the title, check that there is something to play, pass the premium gate or its dialog, then hand
 * over to playVideo(). Title and seasons are copied before the dialog is awaited, so what plays is
 * what was tapped, even when the page moves on meanwhile. Sharing and the watch party run straight
 * through and tell the user when the title lacks what they need.
 */
#include "app/features/feature_detail_page/presentation/detail_page_actions.h"

#include "app/core/ads/ads_gate.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/app_settings.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_player.h"
#include "app/core/services/seams_watch_party.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_detail_page/presentation/detail_page_controller.h"
#include "app/features/feature_detail_page/presentation/detail_page_rules.h"
#include "toolkit/async.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
QList<Eposiod> seasonsOf(const DetailPageController *controller)
{
    // No controller, no season model yet and a model without data all give an empty list, so
    // callers test for emptiness alone.
    if (!controller || !controller->seasonModel())
        return {};
    return controller->seasonModel()->data.value_or(QList<Eposiod>());
}

QString publicWebsite()
{
    // The environment's value wins when it holds more than blanks; a value of two spaces is
    // trimmed to nothing and the built-in address is used.
    QString website = ApiBaseUrlResolver::envRaw(AppSettings::publicWebsiteUrlKey).trimmed();
    if (website.isEmpty())
        website = AppSettings::publicWebsiteUrl;
    return website;
}
} // namespace

QCoro::Task<> playVideo(Video video, std::optional<int> episoidIndex, std::optional<QList<EpisoidsData>> episoidList,
                        std::optional<QList<Eposiod>> sessions)
{
    TitlePlayback *playback = findSeam<TitlePlayback>();
    if (!playback)
        co_return;
    QCoro::Task<> launch = playback->launch(std::move(video), episoidIndex, std::move(episoidList), std::move(sessions));
    co_await std::move(launch);
}

DetailPageActions::DetailPageActions(QObject *parent) : QObject(parent) {}

void DetailPageActions::setController(DetailPageController *controller)
{
    if (m_controller == controller)
        return;
    m_controller = controller;
    Q_EMIT controllerChanged();
}

// Returns a copy, so an operation keeps its title across an await even if the controller replaces
// its own.
std::optional<Video> DetailPageActions::title() const
{
    if (!m_controller)
        return std::nullopt;
    return m_controller->video();
}

QCoro::Task<> DetailPageActions::play()
{
    const std::optional<Video> video = title();
    if (!video)
        co_return;
    if (!DetailPageRules::mayPlayDirectly(*video, DetailPageRules::currentUserIsPremium())) {
        // The dialog can stay open longer than this object lives, hence the pointer check after
        // it. A dialog that does not answer with the ad choice ends the operation without playing.
        QPointer<DetailPageActions> self(this);
        const bool withAd = co_await showPaidContentDialog();
        if (!self || !withAd)
            co_return;
    }
    // Built in a statement of its own: no temporaries across the await.
    QCoro::Task<> launch = playVideo(*video);
    co_await std::move(launch);
}

QCoro::Task<> DetailPageActions::startSeries()
{
    const std::optional<Video> video = title();
    if (!video)
        co_return;
    const QList<Eposiod> seasons = seasonsOf(m_controller);
    const QList<EpisoidsData> flat = DetailPageRules::flattenEpisodes(seasons);
    // The seasons arrive by a request of their own after the title, so the button can be tapped
    // before they are there. Index 0 below needs at least one episode.
    if (flat.isEmpty()) {
        MySnackBar::showMessage(QStringLiteral("قسمت‌ها"),
                                QStringLiteral("اطلاعات قسمت‌ها هنوز آماده نیست. چند لحظه بعد دوباره تلاش کنید."));
        co_return;
    }
    if (!DetailPageRules::mayPlayDirectly(*video, DetailPageRules::currentUserIsPremium())) {
        QPointer<DetailPageActions> self(this);
        const bool withAd = co_await showPaidContentDialog();
        if (!self || !withAd)
            co_return;
    }
    QCoro::Task<> launch = playVideo(*video, 0, flat, seasons);
    co_await std::move(launch);
}

QCoro::Task<> DetailPageActions::openEpisode(int season, int episode)
{
    const std::optional<Video> video = title();
    if (!video)
        co_return;
    // The range check below stays valid across the dialog because it is made on this copy, not on
    // the controller's model, which may be replaced meanwhile.
    const QList<Eposiod> seasons = seasonsOf(m_controller);
    // The season is checked before it is used as an index, and the episode against that season's
    // own count; the order of the conditions matters. Both numbers count from 0.
    if (season < 0 || season >= seasons.size() || episode < 0 || episode >= DetailPageRules::episodeCount(seasons[season]))
        co_return;
    // The same premium test as the other play controls: a stored premium
    // flag without an expiry is a paying user here too.
    if (DetailPageRules::isSeriesLocked(*video, DetailPageRules::currentUserIsPremium())) {
        QPointer<DetailPageActions> self(this);
        const bool withAd = co_await showPaidContentDialog();
        if (!self || !withAd)
            co_return;
    }
    // The resume record is written after the gate, so a dismissed dialog leaves the earlier record
    // in place. Playback does not wait for the write.
    const QString key = DetailPageRules::seriesResumeKey(*video);
    const QVariantMap value = DetailPageRules::resumeValue({season, episode});
    startDetached(localStoreWrite(key, value), QStringLiteral("[Detail] series resume"));
    const QList<EpisoidsData> flat = DetailPageRules::flattenEpisodes(seasons);
    const int index = DetailPageRules::flatIndex(seasons, season, episode);
    // Started rather than awaited, unlike in play() and startSeries(): this operation ends once
    // the launch is under way.
    startDetached(playVideo(*video, index, flat, seasons), QStringLiteral("[Detail] episode"));
}

bool DetailPageActions::share()
{
    const std::optional<Video> video = title();
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!video || !clipboard) {
        MySnackBar::showMessage(QStringLiteral("خطا"), QStringLiteral("امکان کپی لینک وجود ندارد"));
        return false;
    }
    clipboard->setText(DetailPageRules::shareText(*video, publicWebsite()));
    MySnackBar::showMessage(QStringLiteral("کپی شد"), QStringLiteral("لینک فیلم در کلیپ‌بورد کپی شد"));
    return true;
}

void DetailPageActions::watchParty()
{
    const std::optional<Video> video = title();
    // A missing title, a missing id and an id of blanks all become the empty string, so the one
    // test below covers them; " 12 " is passed on as "12".
    const QString id = video ? video->id.value_or(QString()).trimmed() : QString();
    if (id.isEmpty()) {
        MySnackBar::showMessage(QStringLiteral("تماشای گروهی"),
                                QStringLiteral("شناسه فیلم در دسترس نیست. صفحه را یک‌بار رفرش کنید."));
        return;
    }
    if (WatchPartyEntrySheet *sheet = findSeam<WatchPartyEntrySheet>())
        sheet->showWatchPartyEntrySheet(id, QStringLiteral("movie"), video->title.value_or(QStringLiteral("فیلم")), false);
}

void DetailPageActions::requestPlay() { startDetached(play(), QStringLiteral("[Detail] play")); }

void DetailPageActions::requestStartSeries() { startDetached(startSeries(), QStringLiteral("[Detail] series start")); }

void DetailPageActions::requestEpisode(int season, int episode)
{
    startDetached(openEpisode(season, episode), QStringLiteral("[Detail] episode"));
}
