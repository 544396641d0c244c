#pragma once

#include "app/features/feature_zhanner/presentation/genre_detail_controller.h"

#include <QEventLoop>
#include <QTimer>

// Runs the event loop until the genre page has no request in flight.
inline void settleGenrePage(GenreDetailController &page)
{
    QEventLoop loop;
    const auto check = [&] {
        if (page.status() != PageStatus::loading && !page.isLoadingMore())
            loop.quit();
    };
    QObject::connect(&page, &GenreDetailController::updated, &loop, check, Qt::QueuedConnection);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    check();
    if (page.status() == PageStatus::loading || page.isLoadingMore())
        loop.exec();
}
