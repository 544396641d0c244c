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
//       Two genres are made up here and not listed by GET /api/genres:
//       "long-road" with 45 titles (every third a series, every fourth
//       dubbed, every fifth without a release year) and "adult-night" with
//       none.
//   POST /control/genres/fail-page {"slug", "page"} -> that browse page of
//       that genre answers 500 until the switch is set again ({} or a reset
//       clears it)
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
  const generated = demo.generated_genres || [];
  const findGenre = (slug) => demo.genres.find((g) => g.slug === slug) || generated.find((g) => g.slug === slug);
  let failingPage = null;
  router.onReset(() => {
    failingPage = null;
  });

  // The made-up titles of a generated genre, as {title, kind, dubbed}. They
  // borrow the catalogue's pictures in turn, so their cards show one; the
  // query keeps each title's address its own.
  const pictured = [...catalogue.bySlug.values()].map(({ title }) => title).filter((t) => t.posterUrl && t.backdropUrl);
  const generatedTitles = (genre) =>
    Array.from({ length: genre.count }, (_, i) => {
      const n = i + 1;
      const pictures = pictured[n % pictured.length];
      const title = {
        id: `${genre.slug}-${n}`,
        title: `${genre.title} ${n}`,
        slug: `${genre.slug}-${n}`,
        description: '',
        posterUrl: `${pictures.posterUrl}?title=${genre.slug}-${n}`,
        backdropUrl: `${pictures.backdropUrl}?title=${genre.slug}-${n}`,
        imdbRating: 5 + (n % 40) / 10,
      };
      if (n % 5 !== 0) title.releaseYear = 2000 + (n % 24);
      return { title, kind: n % 3 === 0 ? 'series' : 'movie', dubbed: n % 4 === 0 };
    });

  router.get('/api/genres', (req) => {
    const type = req.query.content_type;
    if (!type) return demo.genres.map(genreWire);
    return { items: demo.genres.filter((g) => g.content_types.includes(type)).map(genreWire) };
  });

  router.get('/api/genres/:slug', (req, res) => {
    const genre = findGenre(req.params.slug);
    if (!genre) return sendJson(res, 404, genreNotFound);
    return { id: genre.id, slug: genre.slug, title: genre.title, description: genre.description || '', icon: genre.icon };
  });

  router.get('/api/genres/:slug/browse', (req, res) => {
    const genre = findGenre(req.params.slug);
    if (!genre) return sendJson(res, 404, genreNotFound);
    const dubbedOnly = req.query.dubbed === 'true';
    const isDubbed = (e) => (e.dubbed !== undefined ? e.dubbed : demo.dubbed.includes(e.title.slug));
    const all = generated.includes(genre)
      ? generatedTitles(genre)
      : listedTitles(catalogue, audienceOf(catalogue, context, req)).filter((e) => genreSlugsOf(e.title).includes(genre.slug));
    const inGenre = all.filter((e) => !dubbedOnly || isDubbed(e));
    const tab = req.query.content_type || 'all';
    const inTab = tab === 'all' ? inGenre : inGenre.filter((e) => e.kind === tab);
    const sorted = sortTitles(inTab, req.query.sort || 'newest', demo.popularity);
    const page = queryInt(req.query.page, 1, 1, 10000);
    if (failingPage && failingPage.slug === genre.slug && failingPage.page === page) {
      return sendJson(res, 500, { message: 'خطای آزمایشی صفحه', error_code: 'PAGE_FAILED' });
    }
    const limit = queryInt(req.query.limit, 20, 1, 100);
    const items = sorted.slice((page - 1) * limit, page * limit).map((e) => ({
      ...titleItem(e),
      rating: e.title.imdbRating !== undefined ? e.title.imdbRating : e.title.rating,
      has_dub: isDubbed(e),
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

  router.control('POST', 'genres/fail-page', (req) => {
    const body = req.body.json || {};
    failingPage = body.slug ? { slug: String(body.slug), page: Number(body.page) || 1 } : null;
    return { failingPage };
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

  // A section's full list, served as the collection its slug names (the
  // collections route asks here for slugs it does not hold).
  const sectionDefinitions = [
    ...demo.movie_sections.map((section) => ({ ...section, kind: 'movie' })),
    ...demo.series_sections.map((section) => ({ ...section, kind: 'series' })),
  ];
  context.browseSectionCollection = (slug, req) => {
    const section = sectionDefinitions.find((candidate) => candidate.slug === slug);
    if (!section) return null;
    const titles = listedTitles(catalogue, audienceOf(catalogue, context, req), section.kind);
    const items = sortTitles(titles, section.order, demo.popularity).map((e) => ({
      content: catalogue.contentObject(e.title.slug),
      contentType: e.kind,
    }));
    return { id: `col_${slug}`, slug, title: section.title, items };
  };

  // Registered before the catalogue's "/api/movies/<slug>" and
  // "/api/series/<slug>" (modules load by file name).
  router.get('/api/movies/browse', sections('movie', demo.movie_sections));
  router.get('/api/series/browse', sections('series', demo.series_sections));
  router.get('/api/movies', titlePage('movie'));
  router.get('/api/series', titlePage('series'));
};
