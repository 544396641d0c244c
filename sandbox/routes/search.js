'use strict';

const { sendJson } = require('../lib/base');
const { catalogueOf } = require('../lib/catalogue');
const { audienceOf, listedTitles, genreSlugsOf, titleItem, sortTitles, queryInt, yearOf, ratingOf } = require('../lib/listing');

// Search over the catalogue (data/catalogue.json and catalogue_more.json;
// data/search.json). Adult titles are left out for "mature_allowed=0" and
// kids profiles; the store channel sees only its titles.
//
//   GET  /api/search?q&page&limit (30)&type=movie|series&genre&year&imdb
//        -> {"items", "total", "page", "limit"}: titles whose title, original
//        title or slug holds "q" (any case; an empty "q" matches all), of
//        that type and genre, of that year, rated at least "imdb". The titles
//        listed under "wrapped" come as {"content": {...}, "contentType",
//        "score"} (the content has no type of its own), the others bare.
//   GET  /api/search/suggestions?q -> {"suggestions": [{"title", "slug",
//        "content_type", "posterUrl", "imdbRating" | "rating"}], "queries",
//        "top_result"} (at most "suggestion_limit"; the titles listed under
//        "unrated_suggestions" without a rating; "top_result" is the first
//        suggestion with its "description", absent when nothing matches)
//   GET  /api/search/explore?page&limit (24)&type=all|movie|series
//        &sort=views|newest|rating|popular&min_imdb&year_from
//        -> {"items", "page", "total", "has_more"}, the items with
//        "poster_url", "backdrop_url" and "imdb_rating" besides the list keys
//   GET  /api/search/bootstrap?profile_id -> {"trending_searches",
//        "trending_searches_detail", "quick_filters", "recent_searches" (the
//        profile's performed searches, newest first), "popular_content"}
//   POST /api/search/events {"query", "event_type": "search_performed" |
//        "result_clicked", "result_count"?, "profile_id"?, "filters"?} -> {"ok"};
//        another event type answers 422 "invalid_event"
//
//   POST /v10/orvanta/search.php?page&query&type=movie|series&zhanner&imdb
//        &year&version&advancedQuery&support_area (query only, no body) ->
//        the legacy answer {"data": [{"id", "title", "imdb", "tag", "desc",
//        "thumbnail_1x", "view", "type": "video" | "session", "common_tag",
//        "subtitle", "dubble"}], "status": "success", "message": "", "count",
//        "isBouncerRequested": false}, "legacy_page_size" a page from page 1;
//        the plain text "0 results" when nothing matches
//
// The archive: "archive.count" numbered copies ("آرشیو فیلم ۱", ...) of the
// catalogue's titles (each opens its original, by slug), rated 7.0 to 7.4
// and from the last three years, so that the explore grid's default filters
// find three pages of them. A non-empty query finds them by their own title
// ("آرشیو" finds them all); the explore grid lists them after the catalogue.
//
// Controls:
//   GET  /__sandbox/search/events -> the events received
//   POST /__sandbox/search/archive {"count"} -> the archive's size (a reset
//        restores data/search.json's)
//   POST /__sandbox/search/bootstrap {"variant": "empty" | null} -> "empty":
//        no quick filters and no popular content
//   POST /__sandbox/legacy-search {"status": 503 | 500 | null, "reason"?,
//        "times"?} -> "search.php" fails with that status ("reason" the 503's
//        reason phrase, "" for none; default "Search Unavailable"), every
//        time or "times" times
module.exports = function register(router, context) {
  const catalogue = catalogueOf(context.data);
  const demo = context.data.get('search');
  const browse = context.data.get('browse');
  let state;
  const reset = () => {
    state = { events: [], archiveCount: demo.archive.count, bootstrapVariant: null, legacyFailure: null };
  };
  reset();
  router.onReset(reset);

  const matches = (entry, q) => {
    if (!q) return true;
    const t = entry.title;
    return [t.title, t.originalTitle, t.slug].some((text) => String(text || '').toLowerCase().includes(q));
  };
  const kindOfQuery = (type) => ({ movie: 'movie', video: 'movie', series: 'series', session: 'series' })[type] || null;

  const persianDigits = (n) => String(n).replace(/[0-9]/g, (d) => '۰۱۲۳۴۵۶۷۸۹'[d]);
  // The archive's copies as catalogue entries {title, kind}; a copy keeps its
  // original's slug (and so its audience), kind and pictures. Only titles for
  // every age are copied, so that an audience without adult titles finds the
  // whole archive.
  const archiveEntries = () => {
    const originals = [...catalogue.bySlug.values()].filter((e) => e.title.maturityLevel !== 'adult');
    const year = new Date().getFullYear();
    const entries = [];
    for (let n = 1; n <= state.archiveCount; ++n) {
      const original = originals[(n - 1) % originals.length];
      const title = {
        ...original.title,
        id: `ar_${n}`,
        title: `${demo.archive.title} ${persianDigits(n)}`,
        originalTitle: '',
        releaseYear: year - ((n - 1) % 3),
        imdbRating: demo.archive.ratings[(n - 1) % demo.archive.ratings.length],
      };
      delete title.rating;
      entries.push({ title, kind: original.kind, archive: true });
    }
    return entries;
  };
  const listedArchive = (audience, kind = null) =>
    archiveEntries().filter((e) => (!kind || e.kind === kind) && catalogue.listable(e.title.slug, audience));
  // The titles a text search looks through: the catalogue and, for a query,
  // the archive's copies whose own title holds it.
  const searchable = (audience, kind, q) => [
    ...listedTitles(catalogue, audience, kind),
    ...(q ? listedArchive(audience, kind).filter((e) => e.title.title.toLowerCase().includes(q)) : []),
  ];
  const filtersMatch = (e, query) => {
    const year = Number.parseInt(query.year, 10);
    const minRating = Number(query.imdb);
    return (
      (!query.genre || genreSlugsOf(e.title).includes(query.genre)) &&
      (!Number.isFinite(year) || yearOf(e.title) === year) &&
      (!Number.isFinite(minRating) || ratingOf(e.title) >= minRating)
    );
  };

  const hitOf = (entry) => {
    const item = titleItem(entry);
    if (!demo.wrapped.includes(entry.title.slug)) return item;
    const content = { ...item };
    delete content.content_type;
    return { content, contentType: entry.kind, score: 1 };
  };

  // An explore item: the list item with the keys of the explore answer.
  const exploreItem = (entry) => ({
    ...titleItem(entry),
    poster_url: entry.title.posterUrl || null,
    backdrop_url: entry.title.backdropUrl || null,
    imdb_rating: ratingOf(entry.title) || null,
  });

  router.get('/api/search', (req) => {
    const q = String(req.query.q || '').trim().toLowerCase();
    const kind = kindOfQuery(req.query.type);
    const found = searchable(audienceOf(catalogue, context, req), kind, q).filter(
      (e) => (e.archive || matches(e, q)) && filtersMatch(e, req.query),
    );
    const page = queryInt(req.query.page, 1, 1, 10000);
    const limit = queryInt(req.query.limit, 30, 1, 100);
    return { items: found.slice((page - 1) * limit, page * limit).map(hitOf), total: found.length, page, limit };
  });

  // A suggestion: the title's rating under its own key, except for the titles
  // listed as "unrated_suggestions"; the top result is the first match, with
  // its description, and is listed among the suggestions as well.
  const suggestionOf = (e) => {
    const item = { title: e.title.title, slug: e.title.slug, content_type: e.kind, posterUrl: e.title.posterUrl };
    if (!demo.unrated_suggestions.includes(e.title.slug)) {
      if (e.title.imdbRating !== undefined) item.imdbRating = e.title.imdbRating;
      else if (e.title.rating !== undefined) item.rating = e.title.rating;
    }
    return item;
  };
  router.get('/api/search/suggestions', (req) => {
    const q = String(req.query.q || '').trim().toLowerCase();
    const titles = q ? listedTitles(catalogue, audienceOf(catalogue, context, req)).filter((e) => matches(e, q)) : [];
    const answer = {
      suggestions: titles.slice(0, demo.suggestion_limit).map(suggestionOf),
      queries: q ? demo.trending_searches.filter((text) => text.toLowerCase().includes(q)) : [],
    };
    if (titles.length > 0) answer.top_result = { ...suggestionOf(titles[0]), description: titles[0].title.description };
    return answer;
  });

  router.get('/api/search/explore', (req) => {
    const kind = kindOfQuery(req.query.type);
    const minRating = Number(req.query.min_imdb);
    const yearFrom = Number.parseInt(req.query.year_from, 10);
    const audience = audienceOf(catalogue, context, req);
    const found = [...listedTitles(catalogue, audience, kind), ...listedArchive(audience, kind)].filter(
      (e) => (!Number.isFinite(minRating) || ratingOf(e.title) >= minRating) && (!Number.isFinite(yearFrom) || yearOf(e.title) >= yearFrom),
    );
    // "views" is the popularity order.
    const order = req.query.sort === 'views' ? 'popular' : req.query.sort || 'newest';
    const sorted = sortTitles(found, order, browse.popularity);
    const page = queryInt(req.query.page, 1, 1, 10000);
    const limit = queryInt(req.query.limit, 24, 1, 100);
    return { items: sorted.slice((page - 1) * limit, page * limit).map(exploreItem), page, total: found.length, has_more: page * limit < found.length };
  });

  router.get('/api/search/bootstrap', (req) => {
    const profileId = String(req.query.profile_id || req.headers['x-profile-id'] || '');
    const recent = [];
    for (const event of [...state.events].reverse()) {
      if (event.event_type !== 'search_performed' || event.profile_id !== profileId) continue;
      const query = String(event.query || '').trim();
      if (query && !recent.includes(query)) recent.push(query);
      if (recent.length >= demo.recent_limit) break;
    }
    const audience = audienceOf(catalogue, context, req);
    const popular = demo.popular_content
      .filter((slug) => catalogue.bySlug.has(slug) && catalogue.listable(slug, audience))
      .map((slug) => titleItem(catalogue.bySlug.get(slug)));
    const empty = state.bootstrapVariant === 'empty';
    return {
      trending_searches: demo.trending_searches,
      trending_searches_detail: demo.trending_searches_detail,
      quick_filters: empty ? [] : demo.quick_filters,
      recent_searches: recent,
      popular_content: empty ? [] : popular,
    };
  });

  // The legacy text search: the record in the query, nothing in the body.
  const legacyItem = (entry) => ({
    id: entry.title.id,
    title: entry.title.title,
    imdb: ratingOf(entry.title) ? String(ratingOf(entry.title)) : null,
    tag: entry.title.slug,
    desc: entry.title.description || '',
    thumbnail_1x: entry.title.posterUrl || '',
    view: '0',
    type: entry.kind === 'series' ? 'session' : 'video',
    common_tag: entry.title.slug,
    subtitle: null,
    dubble: null,
  });
  router.post('/v10/orvanta/search.php', (req, res) => {
    const failure = state.legacyFailure;
    if (failure && failure.times !== 0) {
      if (failure.times > 0) failure.times -= 1;
      const reason = failure.status === 503 ? (failure.reason ?? 'Search Unavailable') : undefined;
      const body = Buffer.from('error');
      if (reason !== undefined) res.writeHead(failure.status, reason, { 'Content-Type': 'text/html', 'Content-Length': body.length });
      else res.writeHead(failure.status, { 'Content-Type': 'text/html', 'Content-Length': body.length });
      return res.end(body);
    }
    const q = String(req.query.query || '').trim().toLowerCase();
    const kind = kindOfQuery(req.query.type);
    const query = { genre: req.query.zhanner, year: req.query.year, imdb: req.query.imdb };
    const found = searchable(audienceOf(catalogue, context, req), kind, q).filter(
      (e) => (e.archive || matches(e, q)) && filtersMatch(e, query),
    );
    if (found.length === 0) {
      const body = Buffer.from('0 results');
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Content-Length': body.length });
      return res.end(body);
    }
    const page = queryInt(req.query.page, 1, 1, 10000);
    const size = demo.legacy_page_size;
    return {
      data: found.slice((page - 1) * size, page * size).map(legacyItem),
      status: 'success',
      message: '',
      count: found.length,
      isBouncerRequested: false,
    };
  });

  router.post('/api/search/events', (req, res) => {
    const body = req.body.json && typeof req.body.json === 'object' ? req.body.json : {};
    if (!['search_performed', 'result_clicked'].includes(body.event_type)) {
      return sendJson(res, 422, { message: 'رویداد نامعتبر است', error_code: 'invalid_event' });
    }
    state.events.push({ ...body, received_at: new Date().toISOString() });
    return { ok: true };
  });

  router.control('GET', 'search/events', () => ({ events: state.events }));
  router.control('POST', 'search/archive', (req, res) => {
    const count = req.body.json ? req.body.json.count : undefined;
    if (!(Number.isInteger(count) && count >= 0)) {
      return sendJson(res, 400, { message: '"count" must be a whole number', error_code: 'bad_control' });
    }
    state.archiveCount = count;
    return { ok: true, count };
  });
  router.control('POST', 'search/bootstrap', (req, res) => {
    const variant = req.body.json ? req.body.json.variant : undefined;
    if (variant !== 'empty' && variant !== null) {
      return sendJson(res, 400, { message: '"variant" must be "empty" or null', error_code: 'bad_control' });
    }
    state.bootstrapVariant = variant;
    return { ok: true, variant };
  });
  router.control('POST', 'legacy-search', (req, res) => {
    const json = req.body.json || {};
    if (json.status === null || json.status === undefined) {
      state.legacyFailure = null;
      return { ok: true, failure: null };
    }
    if (json.status !== 503 && json.status !== 500) {
      return sendJson(res, 400, { message: '"status" must be 503, 500 or null', error_code: 'bad_control' });
    }
    state.legacyFailure = { status: json.status, reason: json.reason, times: Number.isInteger(json.times) ? json.times : -1 };
    return { ok: true, failure: state.legacyFailure };
  });
};
