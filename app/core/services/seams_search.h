#pragma once

// The seams of the search page.
// What a seam is, and findSeam: seams.h.

#include "app/core/services/seams.h"

#include <QObject>
#include <QCoro/QCoroTask>

// The search page's bootstrap data loaded again after the request headers
// changed. Filled by the search page while its controller lives.
class SearchBootstrapReload
{
public:
    static constexpr const char *seamName = "SearchBootstrapReload";
    virtual ~SearchBootstrapReload() = default;
    virtual QCoro::Task<> loadBootstrap(bool force) = 0;
};

// The search page's input as another part's search field edits and follows
// it: an object with the properties "text" and "cursorPosition", the signal
// searchInputChanged() and the invokables setTextWithCursor(text, cursor),
// loadSuggestions(text), submitSearch(text) and clearSearchInput(). Filled by
// the search; absent (or null), such a field keeps its own text.
class SearchInputSource
{
public:
    static constexpr const char *seamName = "SearchInputSource";
    virtual ~SearchInputSource() = default;
    virtual QObject *searchInput() = 0;
};
