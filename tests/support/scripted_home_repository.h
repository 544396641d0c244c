/*
 * Plays back queued answers in place of real home data and keeps the argument of each data call,
 * so a test can check what was asked. The test fills the lists first; a call logs its argument,
 * then takes the front answer, and an empty list gives a DataFailed. The config call has no
 * script: it is counted and fails.
 */
#pragma once

#include "app/features/feature_home/data/repository/home_category_repository.h"
#include "platform/clock.h"

#include <QList>
#include <QStringList>

// The home data the tests script: answers in order, the calls kept.
class ScriptedHomeRepository : public HomeCategoryRepository
{
public:
    QList<DataState<HomeCatagory>> homeAnswers;
    // How long each answer takes, on the test's clock (none: at once).
    QList<qint64> homeDelays;
    QList<HomeRequestParams> homeCalls;
    QList<DataState<QList<ArtistItemData>>> artistAnswers;
    QList<int> artistPages;
    int configCalls = 0;
    // The saved lists' answers, by list; the user tags asked.
    QList<DataState<QList<SearchVideo>>> savedAnswers;
    // Favorites and bookmarks share this log, told apart by prefix: tag 7 gives "favorite:7" or
    // "bookmark:7".
    QStringList savedCalls;

    QCoro::Task<DataState<HomeCatagory>> getHomeData(HomeRequestParams params) override
    {
        homeCalls << params;
        if (homeAnswers.isEmpty())
            co_return DataFailed(QStringLiteral("no answer scripted"));
        // Taken before the wait, so overlapping calls get answers in call order: with delays {300,
        // 100} the second call finishes first, yet with the second answer.
        DataState<HomeCatagory> answer = homeAnswers.takeFirst();
        // Delays run out on their own: with {200} and two answers, the second call does not wait.
        const qint64 delay = homeDelays.isEmpty() ? 0 : homeDelays.takeFirst();
        if (delay > 0)
            co_await Clock::instance().delay(delay);
        co_return answer;
    }
    QCoro::Task<DataState<QList<ArtistItemData>>> getArtistSuggestions(int page) override
    {
        artistPages << page;
        if (artistAnswers.isEmpty())
            co_return DataFailed(QStringLiteral("no answer scripted"));
        co_return artistAnswers.takeFirst();
    }
    QCoro::Task<DataState<QString>> fetchConfig() override
    {
        ++configCalls;
        co_return DataFailed(QStringLiteral("offline"));
    }
    QCoro::Task<DataState<QList<SearchVideo>>> getFavorites(QString userTag) override
    {
        savedCalls << QStringLiteral("favorite:") + userTag;
        co_return nextSaved();
    }
    QCoro::Task<DataState<QList<SearchVideo>>> getBookmarks(QString userTag) override
    {
        savedCalls << QStringLiteral("bookmark:") + userTag;
        co_return nextSaved();
    }

private:
    // Both saved lists draw on this one queue, so the answers must be scripted in the order of the
    // calls.
    DataState<QList<SearchVideo>> nextSaved()
    {
        if (savedAnswers.isEmpty())
            return DataFailed(QStringLiteral("no answer scripted"));
        return savedAnswers.takeFirst();
    }
};
