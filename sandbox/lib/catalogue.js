'use strict';

// The demo catalogue (data/catalogue.json) with its look-ups, shared by the
// catalogue, layout, collection and playback routes.
//
// Who sees what:
// - The store channel (a request with "x-app-channel: store" or
//   "x-robot-user: 1") sees only the titles listed under "store_catalogue".
// - Titles with "maturityLevel" "adult" are left out of layouts, collections
//   and continue watching when the request says "mature_allowed=0" or is made
//   for a kids profile.

const SANDBOX_ONLY_KEYS = ['seasons', 'content_keys', 'originalTitle'];

function isStoreChannel(headers) {
  const channel = String(headers['x-app-channel'] || '').trim().toLowerCase();
  return channel === 'store' || String(headers['x-robot-user'] || '').trim() === '1';
}

class Catalogue {
  constructor(document) {
    this.document = document;
    this.storeSlugs = new Set(document.store_catalogue);
    this.bySlug = new Map();
    this.byId = new Map();
    this.episodes = new Map();
    this.seasons = new Map();
    for (const film of document.films) this.index(film, 'movie');
    for (const series of document.series) {
      this.index(series, 'series');
      for (const season of series.seasons) {
        this.seasons.set(season.id, { season, series });
        season.episodes.forEach((episode, index) => {
          this.episodes.set(episode.id, { episode, season, series, index });
        });
      }
    }
    this.collections = new Map(document.collections.map((c) => [c.slug, c]));
  }

  index(title, kind) {
    const entry = { title, kind };
    this.bySlug.set(title.slug, entry);
    this.byId.set(title.id, entry);
  }

  // The audience a request stands for: {store, matureAllowed}.
  audience(request, { kidsProfile = false } = {}) {
    return {
      store: isStoreChannel(request.headers),
      matureAllowed: request.query.mature_allowed !== '0' && !kidsProfile,
    };
  }

  // Whether a title (by slug) reaches the channel of a request.
  inChannel(slug, store) {
    return !store || this.storeSlugs.has(slug);
  }

  // Whether a title (by slug) may be listed for an audience. Slugs that are
  // not titles (collections, banners) always pass.
  listable(slug, audience) {
    const entry = this.bySlug.get(slug);
    if (!entry) return true;
    if (!this.inChannel(slug, audience.store)) return false;
    return audience.matureAllowed || entry.title.maturityLevel !== 'adult';
  }

  // The film or series with this slug as the wire shows it, or null.
  title(slug, kind, store) {
    const entry = this.bySlug.get(slug);
    if (!entry || entry.kind !== kind || !this.inChannel(slug, store)) return null;
    return this.wire(entry.title, kind);
  }

  wire(title, kind) {
    const answer = structuredClone(title);
    for (const key of SANDBOX_ONLY_KEYS) delete answer[key];
    if (kind === 'series') {
      answer.seasonCount = title.seasons.length;
      answer.episodeCount = title.seasons.reduce((sum, season) => sum + season.episodes.length, 0);
    }
    return answer;
  }

  seasonList(seriesSlug, store) {
    const entry = this.bySlug.get(seriesSlug);
    if (!entry || entry.kind !== 'series' || !this.inChannel(seriesSlug, store)) return null;
    return entry.title.seasons.map((season) => {
      const answer = { ...season, seriesId: entry.title.id, episodeCount: season.episodes.length };
      delete answer.episodes;
      return answer;
    });
  }

  episodeList(seasonId, store) {
    const found = this.seasons.get(seasonId);
    if (!found || !this.inChannel(found.series.slug, store)) return null;
    return found.season.episodes.map((episode) => ({
      ...episode,
      seasonId: found.season.id,
      seasonNumber: found.season.seasonNumber,
      seriesId: found.series.id,
      seriesSlug: found.series.slug,
    }));
  }

  // The content object of collections and continue watching.
  contentObject(slug, alternateKeys = false) {
    const entry = this.bySlug.get(slug);
    if (!entry) return null;
    const t = entry.title;
    const content = {
      id: t.id,
      title: t.title,
      slug: t.slug,
      description: t.description,
      releaseYear: t.releaseYear,
      content_type: entry.kind,
    };
    if (alternateKeys) {
      Object.assign(content, { rating: t.imdbRating, image: t.posterUrl, landscape_image: t.backdropUrl });
    } else {
      Object.assign(content, { imdbRating: t.imdbRating, posterUrl: t.posterUrl, backdropUrl: t.backdropUrl, thumbnailUrl: t.backdropUrl });
    }
    return content;
  }

  collection(slug, audience) {
    const found = this.collections.get(slug);
    if (!found) return null;
    const answer = { id: found.id, slug: found.slug, title: found.title };
    if (found.display_type) answer.display_type = found.display_type;
    answer.items = found.items
      .filter((item) => this.bySlug.has(item.slug) && this.listable(item.slug, audience))
      .map((item) => {
        const entry = this.bySlug.get(item.slug);
        const out = { content: this.contentObject(item.slug, found.content_keys === 'alternate'), contentType: entry.kind };
        if (item.customTitle) out.customTitle = item.customTitle;
        return out;
      });
    return answer;
  }

  // What a playback start names: a film by id, or an episode by id (a series
  // id asked as an episode plays the series' first episode).
  playable(contentType, contentId) {
    if (contentType === 'movie') {
      const entry = this.byId.get(contentId);
      return entry && entry.kind === 'movie' ? { kind: 'movie', title: entry.title } : null;
    }
    if (contentType === 'episode') {
      let found = this.episodes.get(contentId);
      if (!found) {
        const entry = this.byId.get(contentId);
        if (entry && entry.kind === 'series') found = this.episodes.get(entry.title.seasons[0].episodes[0].id);
      }
      if (!found) return null;
      const next = this.nextEpisode(found);
      return { kind: 'episode', title: found.series, episode: found.episode, season: found.season, next };
    }
    return null;
  }

  nextEpisode({ season, series, index }) {
    if (index + 1 < season.episodes.length) return season.episodes[index + 1];
    const seasonIndex = series.seasons.indexOf(season);
    const following = series.seasons[seasonIndex + 1];
    return following && following.episodes.length ? following.episodes[0] : null;
  }

  // The slug of the title a content id belongs to (an episode gives its series).
  slugOfContent(contentId) {
    const entry = this.byId.get(contentId);
    if (entry) return entry.title.slug;
    const episode = this.episodes.get(contentId);
    return episode ? episode.series.slug : null;
  }

  // Every title slug and id: the names the image host serves pre-sized
  // posters for (a card without a picture asks for the poster of its tag,
  // which is the title's slug, or its id when it has no destination).
  posterNames() {
    const names = [];
    for (const { title } of this.bySlug.values()) names.push(title.slug, title.id);
    return names;
  }

  // The n-th (from 0, round and round) of the posters and backdrops the
  // catalogue's titles name: pictures the media host has, for made-up
  // cards that need one.
  demoPicture(n, kind = 'poster') {
    const key = kind === 'backdrop' ? 'backdropUrl' : 'posterUrl';
    const pictures = [...this.bySlug.values()].map(({ title }) => title[key]).filter(Boolean);
    return pictures.length ? pictures[n % pictures.length] : '';
  }
}

const cache = new WeakMap();

// The catalogue of a DemoData, built once: catalogue.json with the titles of
// catalogue_more.json, which fill the browse, genre and search pages until
// they page.
function catalogueOf(data) {
  if (!cache.has(data)) {
    const document = data.get('catalogue');
    const more = data.get('catalogue_more');
    document.films.push(...more.films);
    document.series.push(...more.series);
    cache.set(data, new Catalogue(document));
  }
  return cache.get(data);
}

module.exports = { Catalogue, catalogueOf, isStoreChannel };
