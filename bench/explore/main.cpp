// The explore grid's tiles and memory. The search page's explore view shows
// the sandbox's explore grid with 400 titles (its archive grown to that
// size) at 1280 x 800; the view is scrolled down to the grid's end, loading
// its pages on the way, and back to the top, twice. At every step the tiles
// alive in the view are counted against those the grid lays out within 900
// of the visible area; after each pass the process's resident memory is
// read. Goals: never more live tiles than those within 900 of the viewport,
// and the second pass ends within 10 MB of the first.
//
//   bench_explore [scroll step in pixels, default 240]
//
// Run it under an X display (xvfb-run -a -s "-screen 0 1320x840x24"), where
// the scene graph draws through OpenGL as in the app.

#include "app/core/media/app_image_provider.h"
#include "app/features/feature_search/domain/search_use_case.h"
#include "app/features/feature_search/presentation/search_list_models.h"
#include "app/features/feature_search/presentation/search_page_controller.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_app.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

#include "bench/support/resident_memory.h"
#include "bench/support/sandbox_process.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int titles = 400;
constexpr double growthGoalMb = 10;
constexpr int settleMs = 40;

// Tiles are counted through the visual tree: a repeater's delegates have
// their item parent but no object parent.
int liveTiles(QQuickItem *root)
{
    int count = 0;
    for (QQuickItem *item : root->childItems()) {
        const QString name = item->objectName();
        if (name == QLatin1String("exploreTile") || name == QLatin1String("explorePlaceholder"))
            ++count;
        count += liveTiles(item);
    }
    return count;
}

// The tiles and placeholders the grid lays out within 900 of the visible
// area at `top`.
int tilesInBand(const ExploreGridModel &grid, double top, double height)
{
    const SearchRules::ExploreLayout &layout = grid.layout();
    int count = 0;
    for (const auto *list : {&layout.tiles, &layout.placeholders}) {
        for (const SearchRules::ExploreTile &tile : *list) {
            if (tile.rect.bottom() >= top - SearchRules::exploreExtent
                && tile.rect.top() <= top + height + SearchRules::exploreExtent)
                ++count;
        }
    }
    return count;
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const double step = argc > 1 ? std::max(20.0, QString::fromLocal8Bit(argv[1]).toDouble()) : 240.0;
    const ScopedSandbox sandbox;
    if (!sandbox.base())
        return 1;
    qputenv("LUNAVEO_SANDBOX_STATE", sandbox.stateDir().toLocal8Bit());
    int status = 0;
    {
        SandboxApp app;
        app.signIn(QStringLiteral("pf_1001"));
        // The default filters find the archive and two catalogue titles.
        Sandbox::instance().control(QStringLiteral("POST"), QStringLiteral("search/archive"), {{"count", titles - 2}});
        auto *search = new SearchPageController(locator().getShared<SearchUseCase>());
        ControllerRegistry::instance().putDetached(search);

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.engine()->addImageProvider(QLatin1String(AppImageProvider::providerId), new AppImageProvider);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setInitialProperties({{QStringLiteral("search"), QVariant::fromValue(search)}});
        view.setSource(QUrl(QStringLiteral("qrc:/Lunaveo/qml/SearchExploreView.qml")));
        view.resize(1280, 800);
        view.show();
        auto *flick = view.rootObject();
        if (!flick) {
            std::fprintf(stderr, "the explore view did not load\n");
            return 1;
        }
        auto *grid = flick->property("gridModel").value<ExploreGridModel *>();
        runTask(search->loadExplore(true));

        int worstExcess = 0;
        int mostLive = 0;
        const auto settle = [&] {
            QTest::qWait(settleMs);
            const double top = flick->property("contentY").toDouble();
            const int live = liveTiles(flick);
            worstExcess = std::max(worstExcess, live - tilesInBand(*grid, top, flick->height()));
            mostLive = std::max(mostLive, live);
        };
        const auto scrollTo = [&](double y) {
            flick->setProperty("contentY", y);
            settle();
        };
        const auto bottom = [&] {
            return flick->property("contentHeight").toDouble() + flick->property("bottomMargin").toDouble()
                   - flick->height();
        };

        QList<double> resident;
        for (int pass = 1; pass <= 2; ++pass) {
            double y = 0;
            // Down to the end, the pages loading on the way.
            for (int guard = 0; guard < 2000; ++guard) {
                y = std::min(y + step, bottom());
                scrollTo(y);
                if (search->isExploreLoading()
                    && !QTest::qWaitFor([&] { return !search->isExploreLoading(); }, 20000)) {
                    std::fprintf(stderr, "a page of the explore grid did not load\n");
                    return 1;
                }
                if (!search->exploreHasMore() && y >= bottom() - 1)
                    break;
            }
            for (; y > 0; y = std::max(0.0, y - step))
                scrollTo(y);
            scrollTo(0);
            resident << residentMbOf(QCoreApplication::applicationPid());
            std::printf("pass %d: %d titles, at most %d live tiles, resident %.1f MB\n", pass,
                        search->exploreItemCount(), mostLive, resident.last());
        }
        const double growth = resident.at(1) - resident.at(0);
        std::printf("live tiles beyond those within 900 of the viewport: %d (goal: 0)\n", std::max(0, worstExcess));
        std::printf("second pass against the first: %+.1f MB (goal: within %.0f MB)\n", growth, growthGoalMb);
        if (search->exploreItemCount() < titles)
            std::fprintf(stderr, "only %d titles were loaded\n", search->exploreItemCount());
        if (worstExcess > 0 || std::abs(growth) > growthGoalMb || search->exploreItemCount() < titles)
            status = 1;
    }
    ControllerRegistry::instance().clear();
    return status;
}
