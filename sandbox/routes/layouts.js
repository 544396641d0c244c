'use strict';

const { sendJson } = require('../lib/base');
const { catalogueOf } = require('../lib/catalogue');

// Server-driven layouts (data/layouts.json), collections and continue
// watching. Layouts and collections need no sign-in.
//
//   GET /api/layouts/home?platform=ios&profile_id=&mature_allowed=
//       every section type the home mapper knows: "hero_carousel_tv",
//       "continue_watching", "promo_banner" (with a "banner" object, and
//       "promo_home_party" without one), "poster_row", "hero_carousel",
//       "landscape_row", "collection" and "editorial_collection" with items,
//       "rail_row" (with a card that has nothing to show), "top_10",
//       "editorial_grid"; and what the mapper drops: a collection without
//       items ("home_collection_new"), a second "poster_row" with the tracking
//       id "home_trending", a second collection of the slug "family-night", a
//       "genre_grid" and a promo section without items
//   GET /api/layouts/profile   promo banners ("promo_profile_plan" with a
//       banner, "promo_profile_series" without, "promo_profile_help"
//       compact) and one "poster_row" that the profile page ignores
//   GET /api/layouts/categories   a promo banner, "genre_grid", "genre_row",
//       collections with fewer than 3 items ("cat_new" 0, "cat_family" 2,
//       "cat_short" 1, "cat_series" 0, "cat_missing" 1 whose collection does
//       not exist) and one with 4 ("cat_editors")
//       The categories layout also holds 57 genres in its grid (counts 12,
//       7.5, "12", 0, then made-up genres), 12 in its row, a second grid of
//       the tracking id "cat_genres", a second collection of "family-night",
//       a "hero_banner" section, and "cat_all_titles" (3 items inline) whose
//       collection is "all-titles"
//   POST /__sandbox/layouts/categories {"variant": "demo" | "empty" |
//       "failing" | null} -> the categories layout served: the demo one, one
//       without sections, or a 500 answer (a reset serves the demo again)
//   GET /api/collections/<slug>?platform=ios&mature_allowed=&limit=&offset=
//       {"id", "slug", "title", "display_type"?, "items": [{"content",
//       "contentType", "customTitle"?}]}, the items from "offset" and at
//       most "limit" of them when given; unknown slugs answer 404
//       "COLLECTION_NOT_FOUND". "all-titles" has 45 films and series (the
//       catalogue's, then made-up ones), "empty-collection" none
//   POST /__sandbox/layouts/home-sections {"count": 40} -> the home layout
//       becomes its first section followed by count - 1 copies of its
//       sections with items, each with a title and tracking id of its own
//       ("... 2", "bench_2", ...), for the long-page benchmark;
//       {"count": null} (or a reset) serves the normal layout again
//   GET /api/continue-watching?profile_id=<id>
//       [{"contentType", "contentId", "progressPercent", "content": {"title",
//       "image", "posterUrl", "thumbnailUrl", "slug"}}]: the profile's entries
//       in data/continue_watching.json ("pf_1003" has none), after the
//       progress reported through /api/playback/progress (newest first);
//       needs a valid access token and a profile of the user (400
//       "PROFILE_REQUIRED")
//
// Titles the audience may not see are left out of every list: the store
// channel sees only the store catalogue, and "mature_allowed=0" or a kids
// profile hides titles whose "maturityLevel" is "adult". A section whose
// items all went is left out.
module.exports = function register(router, context) {
  const { data } = context;
  const catalogue = catalogueOf(data);
  const layouts = data.get('layouts');
  const continueWatching = data.get('continue_watching').entries;

  const audienceOf = (req) => {
    const profileId = req.query.profile_id || req.headers['x-profile-id'];
    const profile = profileId && context.profiles ? context.profiles.find(profileId) : null;
    const kids = Boolean(profile && (profile.type === 'kids' || profile.maturityLevel === 'kids'));
    return catalogue.audience(req, { kidsProfile: kids });
  };

  // The title slug a layout item leads to, or null for collections, banners
  // and other destinations.
  const slugOfItem = (item) => {
    const destination = item && typeof item.destination === 'object' && item.destination ? item.destination : {};
    if (destination.content_slug) return destination.content_slug;
    if (destination.route === 'collection_detail' || destination.type === 'collection' || destination.type === 'collection_detail') {
      return null;
    }
    if (destination.slug) return destination.slug;
    return item && item.content_id ? catalogue.slugOfContent(String(item.content_id)) : null;
  };

  // The long home layout of the benchmark: its section count, or null.
  let homeSectionCount = null;
  router.onReset(() => { homeSectionCount = null; });
  router.control('POST', 'layouts/home-sections', (req, res) => {
    const count = req.body.json ? req.body.json.count : null;
    if (count !== null && !(Number.isInteger(count) && count > 0)) {
      return sendJson(res, 400, { message: '"count" must be a positive whole number or null', error_code: 'bad_control' });
    }
    homeSectionCount = count;
    return { ok: true, count: homeSectionCount };
  });

  const longHome = (document, count) => {
    const rows = document.sections.filter((section) => Array.isArray(section.items) && section.items.length > 0
      && section.type !== 'promo_banner' && section.type !== 'continue_watching');
    const sections = [document.sections[0]];
    for (let i = 1; i < count && rows.length > 0; i += 1) {
      const copy = structuredClone(rows[(i - 1) % rows.length]);
      copy.title = `${copy.title || ''} ${i + 1}`.trim();
      copy.tracking_id = `bench_${i + 1}`;
      copy.id = `bench_${i + 1}`;
      copy.order = i + 1;
      sections.push(copy);
    }
    document.sections = sections;
    return document;
  };

  const layoutFor = (name, req) => {
    const audience = audienceOf(req);
    const document = name === 'home' && homeSectionCount
      ? longHome(structuredClone(layouts[name]), homeSectionCount)
      : structuredClone(layouts[name]);
    document.sections = document.sections.filter((section) => {
      if (!Array.isArray(section.items) || section.items.length === 0) return true;
      section.items = section.items.filter((item) => {
        const slug = slugOfItem(item);
        return !slug || catalogue.listable(slug, audience);
      });
      return section.items.length > 0;
    });
    return document;
  };

  router.get('/api/layouts/home', (req) => layoutFor('home', req));
  router.get('/api/layouts/profile', (req) => layoutFor('profile', req));
  // The categories layout served: "demo", "empty" or "failing".
  let categoriesVariant = 'demo';
  router.onReset(() => { categoriesVariant = 'demo'; });
  router.control('POST', 'layouts/categories', (req, res) => {
    const variant = req.body.json ? req.body.json.variant : null;
    if (variant !== null && !['demo', 'empty', 'failing'].includes(variant)) {
      return sendJson(res, 400, { message: '"variant" must be "demo", "empty", "failing" or null', error_code: 'bad_control' });
    }
    categoriesVariant = variant || 'demo';
    return { ok: true, variant: categoriesVariant };
  });
  router.get('/api/layouts/categories', (req, res) => {
    if (categoriesVariant === 'failing') return sendJson(res, 500, { message: 'layout unavailable', error_code: 'LAYOUT_FAILED' });
    if (categoriesVariant === 'empty') return { sections: [] };
    return layoutFor('categories', req);
  });

  // "all-titles": every title the audience may see, then made-up films and
  // series up to 45; "empty-collection": no items.
  const generatedCollection = (slug, audience) => {
    if (slug === 'empty-collection') return { id: 'col_empty', slug, title: 'مجموعهٔ خالی', items: [] };
    if (slug !== 'all-titles') return null;
    const items = [...catalogue.bySlug.keys()]
      .filter((titleSlug) => catalogue.listable(titleSlug, audience))
      .map((titleSlug) => ({ content: catalogue.contentObject(titleSlug), contentType: catalogue.bySlug.get(titleSlug).kind }));
    for (let n = items.length + 1; items.length < 45; n += 1) {
      const kind = n % 3 === 0 ? 'series' : 'movie';
      items.push({
        content: { id: `gen_${n}`, title: `عنوان ${n}`, slug: `generated-title-${n}`, content_type: kind, imdbRating: 6.5, posterUrl: '' },
        contentType: kind,
      });
    }
    return { id: 'col_all_titles', slug, title: 'همه عنوان‌ها', items };
  };

  // "limit" and "offset" page the items when given.
  router.get('/api/collections/:slug', (req, res) => {
    const audience = audienceOf(req);
    const collection = generatedCollection(req.params.slug, audience) || catalogue.collection(req.params.slug, audience)
      || (context.browseSectionCollection ? context.browseSectionCollection(req.params.slug, req) : null);
    if (!collection) return sendJson(res, 404, { message: 'مجموعه پیدا نشد', error_code: 'COLLECTION_NOT_FOUND' });
    const offset = Math.max(0, Number.parseInt(req.query.offset ?? '0', 10) || 0);
    const limit = Number.parseInt(req.query.limit ?? '', 10);
    collection.items = collection.items.slice(offset, Number.isFinite(limit) && limit > 0 ? offset + limit : undefined);
    return collection;
  });

  const entryFor = (contentType, contentId, progressPercent) => {
    const slug = catalogue.slugOfContent(contentId);
    const t = slug ? catalogue.bySlug.get(slug).title : null;
    if (!t) return null;
    return {
      contentType,
      contentId: t.id,
      progressPercent,
      content: { title: t.title, image: t.posterUrl, posterUrl: t.posterUrl, thumbnailUrl: t.backdropUrl, slug: t.slug },
    };
  };

  router.get('/api/continue-watching', (req, res) => {
    const who = context.auth.check(req);
    if (!who.userId) return sendJson(res, who.status, { message: who.message, error_code: who.error_code });
    const profileId = req.query.profile_id || req.headers['x-profile-id'];
    if (!profileId || !context.profiles.find(profileId)) {
      return sendJson(res, 400, { message: 'پروفایل انتخاب نشده است', error_code: 'PROFILE_REQUIRED' });
    }
    const audience = audienceOf(req);
    const entries = [];
    const seen = new Set();
    const reported = context.playback ? context.playback.progressList(profileId) : [];
    for (const progress of reported) {
      const kind = progress.content_type === 'episode' ? 'series' : 'movie';
      const percent = progress.duration_seconds > 0
        ? Math.round((1000 * progress.position_seconds) / progress.duration_seconds) / 10
        : 0;
      const entry = entryFor(kind, String(progress.content_id), percent);
      if (entry && !seen.has(entry.contentId)) {
        seen.add(entry.contentId);
        entries.push(entry);
      }
    }
    for (const item of continueWatching[profileId] || []) {
      const entry = entryFor(item.contentType, item.contentId, item.progressPercent);
      if (entry && !seen.has(entry.contentId)) {
        seen.add(entry.contentId);
        entries.push(entry);
      }
    }
    return entries.filter((entry) => catalogue.listable(entry.content.slug, audience));
  });
};
