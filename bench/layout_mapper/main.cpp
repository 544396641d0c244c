// Times LayoutHomeMapper::mapHome over a home layout of 40 sections (about
// 400 cards, every section type the mapper knows, one duplicate and one
// unknown section), as the home page maps it on every load, on one thread.
// Prints the median and the 95th percentile per call next to the goal (the
// 95th percentile under 5 ms) and exits non-zero when it is missed.
//
//   bench_layout_mapper [iterations]     (default 2000)

#include "app/core/api/layout_home_mapper.h"
#include "app/core/services/stored_keys.h"
#include "platform/dotenv.h"
#include "platform/json_value.h"
#include "platform/key_value_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr double goalMs = 5.0;

// The remote configuration the app keeps after its first start: poster
// addresses of relative paths are built on its file URL.
const char *cachedConfig = R"({"config": {"baseUrl": null, "fileUrl": "https://files.bench.invalid",
  "telegram": "https://t.me/orvanta", "instgram": "https://instagram.com/orvanta",
  "showBanner": "false", "BannerPictureUrl": "https://files.bench.invalid/banner.jpg",
  "BannerActionType": "link", "BannerActionData": "https://orvanta.invalid/", "viewShow": true,
  "enableSubtitle": true, "download_free_maximum": 3, "free_to_users_paid_videos": false,
  "apiFallbackUrls": []}})";

double percentile(const std::vector<double> &sorted, double p)
{
    const double rank = p * double(sorted.size() - 1);
    const size_t low = size_t(rank);
    const size_t high = std::min(low + 1, sorted.size() - 1);
    return sorted[low] + (sorted[high] - sorted[low]) * (rank - double(low));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int iterations = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 2000;

    KeyValueStore::instance().initInMemory();
    KeyValueStore::instance().write(StoredKeys::remoteConfig, QString::fromUtf8(cachedConfig));
    DotEnv::instance().set(QStringLiteral("IMAGE_HOST_URL"), QStringLiteral("https://img.bench.invalid"));

    QFile file(QStringLiteral(LAYOUT_FIXTURE));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", LAYOUT_FIXTURE);
        return 1;
    }
    QString error;
    const std::optional<QVariantMap> layout = JsonValue::decodeObject(file.readAll(), &error);
    if (!layout) {
        std::fprintf(stderr, "fixture is not a JSON object: %s\n", qPrintable(error));
        return 1;
    }

    // One mapping to check the fixture still maps as it should, then a few
    // to warm the caches.
    const HomeCatagory first = LayoutHomeMapper::mapHome(*layout);
    const qsizetype rows = first.data && first.data->rows ? first.data->rows->size() : 0;
    qsizetype cards = 0;
    for (const HomeCatagoryItemModel &row : first.data->rows.value_or(QList<HomeCatagoryItemModel>()))
        cards += row.items ? row.items->size() : 0;
    for (int i = 0; i < 20; ++i)
        LayoutHomeMapper::mapHome(*layout);

    std::vector<double> samples;
    samples.reserve(size_t(iterations));
    QElapsedTimer timer;
    qsizetype sink = 0;
    for (int i = 0; i < iterations; ++i) {
        timer.start();
        const HomeCatagory mapped = LayoutHomeMapper::mapHome(*layout);
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        sink += mapped.data->rows->size();
    }
    std::sort(samples.begin(), samples.end());
    const double median = percentile(samples, 0.5);
    const double p95 = percentile(samples, 0.95);

    std::printf("LayoutHomeMapper::mapHome, 40 sections -> %lld rows, %lld cards, %d calls\n",
                static_cast<long long>(rows), static_cast<long long>(cards), iterations);
    std::printf("  median %.3f ms per call\n", median);
    std::printf("  p95    %.3f ms per call\n", p95);
    // One thread maps one layout at a time, as the home page does; the
    // figure is for the machine it runs on.
    std::printf("  goal   p95 < %.1f ms per call, on one thread: %s\n", goalMs, p95 < goalMs ? "met" : "NOT met");
    return sink > 0 && p95 < goalMs ? 0 : 1;
}
