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
//        "content_type"}], "queries"} (at most "suggestion_limit")
//   GET  /api/search/explore?page&limit (24)&type=all|movie|series
//        &sort=newest|rating|popular&min_imdb&year_from
//        -> {"items", "page", "total", "has_more"}
//   GET  /api/search/bootstrap?profile_id -> {"trending_searches",
//        "trending_searches_detail", "quick_filters", "recent_searches" (the
//        profile's performed searches, newest first), "popular_content"}
//   POST /api/search/events {"query", "event_type": "search_performed" |
//        "result_clicked", "result_count"?, "profile_id"?, "filters"?} -> {"ok"};
//        another event type answers 422 "invalid_event"
//
//   GET /__sandbox/search/events -> the events received
module.exports = function register(router, context) {
  const catalogue = catalogueOf(context.data);
  const demo = context.data.get('search');
  const browse = context.data.get('browse');
  let state;
  const reset = () => {
    state = { events: [] };
  };
  reset();
  router.onReset(reset);

  const matches = (entry, q) => {
    if (!q) return true;
    const t = entry.title;
    return [t.title, t.originalTitle, t.slug].some((text) => String(text || '').toLowerCase().includes(q));
  };
  const kindOfQuery = (type) => ({ movie: 'movie', video: 'movie', series: 'series', session: 'series' })[type] || null;

  const hitOf = (entry) => {
    const item = titleItem(entry);
    if (!demo.wrapped.includes(entry.title.slug)) return item;
    const content = { ...item };
    delete content.content_type;
    return { content, contentType: entry.kind, score: 1 };
  };

  router.get('/api/search', (req) => {
    const q = String(req.query.q || '').trim().toLowerCase();
    const kind = kindOfQuery(req.query.type);
    const year = Number.parseInt(req.query.year, 10);
    const minRating = Number(req.query.imdb);
    const found = listedTitles(catalogue, audienceOf(catalogue, context, req), kind).filter(
      (e) =>
        matches(e, q) &&
        (!req.query.genre || genreSlugsOf(e.title).includes(req.query.genre)) &&
        (!Number.isFinite(year) || yearOf(e.title) === year) &&
        (!Number.isFinite(minRating) || ratingOf(e.title) >= minRating),
    );
    const page = queryInt(req.query.page, 1, 1, 10000);
    const limit = queryInt(req.query.limit, 30, 1, 100);
    return { items: found.slice((page - 1) * limit, page * limit).map(hitOf), total: found.length, page, limit };
  });

  router.get('/api/search/suggestions', (req) => {
    const q = String(req.query.q || '').trim().toLowerCase();
    const titles = q ? listedTitles(catalogue, audienceOf(catalogue, context, req)).filter((e) => matches(e, q)) : [];
    return {
      suggestions: titles.slice(0, demo.suggestion_limit).map((e) => ({ title: e.title.title, slug: e.title.slug, content_type: e.kind })),
      queries: q ? demo.trending_searches.filter((text) => text.toLowerCase().includes(q)) : [],
    };
  });

  router.get('/api/search/explore', (req) => {
    const kind = kindOfQuery(req.query.type);
    const minRating = Number(req.query.min_imdb);
    const yearFrom = Number.parseInt(req.query.year_from, 10);
    const found = listedTitles(catalogue, audienceOf(catalogue, context, req), kind).filter(
      (e) => (!Number.isFinite(minRating) || ratingOf(e.title) >= minRating) && (!Number.isFinite(yearFrom) || yearOf(e.title) >= yearFrom),
    );
    const sorted = sortTitles(found, req.query.sort || 'newest', browse.popularity);
    const page = queryInt(req.query.page, 1, 1, 10000);
    const limit = queryInt(req.query.limit, 24, 1, 100);
    return { items: sorted.slice((page - 1) * limit, page * limit).map(titleItem), page, total: found.length, has_more: page * limit < found.length };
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
    return {
      trending_searches: demo.trending_searches,
      trending_searches_detail: demo.trending_searches_detail,
      quick_filters: demo.quick_filters,
      recent_searches: recent,
      popular_content: popular,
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
};
