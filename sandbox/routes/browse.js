'use strict';

const { sendJson } = require('../lib/base');
const { catalogueOf } = require('../lib/catalogue');
const { audienceOf, listedTitles, genreSlugsOf, titleItem, sortTitles, queryInt } = require('../lib/listing');

// Browsing the catalogue (data/catalogue.json and catalogue_more.json) by
// kind and by genre (data/browse.json). Adult titles are left out for
// "mature_allowed=0" and kids profiles; the store channel sees only its
// titles.
//
//   GET /api/genres                    -> [genre, ...] (a bare list)
//   GET /api/genres?content_type=movie|series -> {"items": [genre, ...]}
//       A genre is {"id", "slug", "title", "icon"}; "sci-fi" has an empty
//       icon, and two entries have an empty title or slug.
//   GET /api/genres/<slug>             -> {"id", "slug", "title",
//       "description", "icon"}; 404 "GENRE_NOT_FOUND"
//   GET /api/genres/<slug>/browse?content_type=all|movie|series
//       &sort=newest|popular|rating&dubbed=true&page&limit (20)
//       -> {"items", "genre", "counts": {"movies", "series", "total"},
//       "total", "page", "limit"}; "drama" holds more than 20 titles, so it pages
//   GET /api/movies?page&limit (30), /api/series?page&limit
//       -> {"items", "page", "limit", "total", "has_more"}
//   GET /api/movies/browse?sectionsLimit&itemsPerSection&genre,
//       /api/series/browse?...  -> {"sections": [{"slug", "title", "items"}]}
//       ("movie_sections" / "series_sections"); a section of a genre
//       without titles has no items
//
// List items are {"id", "title", "slug", "content_type", "description",
// "posterUrl", "backdropUrl", "releaseYear"} with "imdbRating", or "rating"
// for the one film that has only that ("radio-of-lost-songs").
module.exports = function register(router, context) {
  const catalogue = catalogueOf(context.data);
  const demo = context.data.get('browse');
  const genreNotFound = { message: 'ژانر پیدا نشد', error_code: 'GENRE_NOT_FOUND' };

  const genreWire = (genre) => ({ id: genre.id, slug: genre.slug, title: genre.title, icon: genre.icon });

  router.get('/api/genres', (req) => {
    const type = req.query.content_type;
    if (!type) return demo.genres.map(genreWire);
    return { items: demo.genres.filter((g) => g.content_types.includes(type)).map(genreWire) };
  });

  router.get('/api/genres/:slug', (req, res) => {
    const genre = demo.genres.find((g) => g.slug === req.params.slug);
    if (!genre) return sendJson(res, 404, genreNotFound);
    return { id: genre.id, slug: genre.slug, title: genre.title, description: genre.description || '', icon: genre.icon };
  });

  router.get('/api/genres/:slug/browse', (req, res) => {
    const genre = demo.genres.find((g) => g.slug === req.params.slug);
    if (!genre) return sendJson(res, 404, genreNotFound);
    const dubbedOnly = req.query.dubbed === 'true';
    const inGenre = listedTitles(catalogue, audienceOf(catalogue, context, req)).filter(
      (e) => genreSlugsOf(e.title).includes(genre.slug) && (!dubbedOnly || demo.dubbed.includes(e.title.slug)),
    );
    const tab = req.query.content_type || 'all';
    const inTab = tab === 'all' ? inGenre : inGenre.filter((e) => e.kind === tab);
    const sorted = sortTitles(inTab, req.query.sort || 'newest', demo.popularity);
    const page = queryInt(req.query.page, 1, 1, 10000);
    const limit = queryInt(req.query.limit, 20, 1, 100);
    const items = sorted.slice((page - 1) * limit, page * limit).map((e) => ({
      ...titleItem(e),
      rating: e.title.imdbRating !== undefined ? e.title.imdbRating : e.title.rating,
      has_dub: demo.dubbed.includes(e.title.slug),
    }));
    const movies = inGenre.filter((e) => e.kind === 'movie').length;
    return {
      items,
      genre: { id: genre.id, slug: genre.slug, title: genre.title, description: genre.description || '', icon: genre.icon },
      counts: { movies, series: inGenre.length - movies, total: inGenre.length },
      total: inTab.length,
      page,
      limit,
    };
  });

  const titlePage = (kind) => (req) => {
    const titles = listedTitles(catalogue, audienceOf(catalogue, context, req), kind);
    const page = queryInt(req.query.page, 1, 1, 10000);
    const limit = queryInt(req.query.limit, 30, 1, 100);
    const items = titles.slice((page - 1) * limit, page * limit).map(titleItem);
    return { items, page, limit, total: titles.length, has_more: page * limit < titles.length };
  };

  const sections = (kind, definitions) => (req) => {
    const genre = String(req.query.genre || '').trim();
    let titles = listedTitles(catalogue, audienceOf(catalogue, context, req), kind);
    if (genre) titles = titles.filter((e) => genreSlugsOf(e.title).includes(genre));
    const perSection = queryInt(req.query.itemsPerSection, 20, 1, 100);
    const sectionCount = queryInt(req.query.sectionsLimit, definitions.length, 0, definitions.length);
    return {
      sections: definitions.slice(0, sectionCount).map((section) => ({
        slug: section.slug,
        title: section.title,
        items: sortTitles(titles, section.order, demo.popularity).slice(0, perSection).map(titleItem),
      })),
    };
  };

  // Registered before the catalogue's "/api/movies/<slug>" and
  // "/api/series/<slug>" (modules load by file name).
  router.get('/api/movies/browse', sections('movie', demo.movie_sections));
  router.get('/api/series/browse', sections('series', demo.series_sections));
  router.get('/api/movies', titlePage('movie'));
  router.get('/api/series', titlePage('series'));
};
