'use strict';

// Lists of catalogue titles for the browse, genre and search routes: who may
// see a title, the genres it is in, its list item, and the orders.

// The audience of a request: the store channel, and whether adult titles
// may be listed ("mature_allowed" is not "0" and the profile in
// "x-profile-id" is not a kids profile).
function audienceOf(catalogue, context, req) {
  const profileId = req.query.profile_id || req.headers['x-profile-id'];
  const profile = profileId && context.profiles ? context.profiles.find(String(profileId)) : null;
  return catalogue.audience(req, { kidsProfile: Boolean(profile && profile.type === 'kids') });
}

// Every title an audience may see, as {title, kind}, films first; `kind`
// "movie" or "series" keeps one kind.
function listedTitles(catalogue, audience, kind = null) {
  const out = [];
  for (const entry of catalogue.bySlug.values()) {
    if (kind && entry.kind !== kind) continue;
    if (catalogue.listable(entry.title.slug, audience)) out.push(entry);
  }
  return out;
}

// The genre slugs of a title (genres written as bare names have none).
function genreSlugsOf(title) {
  return (title.genres || []).filter((g) => g && typeof g === 'object' && g.slug).map((g) => g.slug);
}

const yearOf = (title) => Math.trunc(Number(title.releaseYear)) || 0;
const ratingOf = (title) => Number(title.imdbRating !== undefined ? title.imdbRating : title.rating) || 0;

// A title as the list answers show it: the rating under the key the data
// uses ("imdbRating", or "rating" for a title that has only that).
function titleItem({ title, kind }) {
  const item = {
    id: title.id,
    title: title.title,
    slug: title.slug,
    content_type: kind,
    description: title.description,
    posterUrl: title.posterUrl,
    backdropUrl: title.backdropUrl,
    releaseYear: title.releaseYear,
  };
  if (title.imdbRating !== undefined) item.imdbRating = title.imdbRating;
  else if (title.rating !== undefined) item.rating = title.rating;
  return item;
}

// The titles in an order: "newest" (by year), "rating", "popular" (by the
// popularity table, then rating); ties keep the catalogue's order.
function sortTitles(entries, order, popularity = {}) {
  const key = {
    newest: (e) => yearOf(e.title),
    rating: (e) => ratingOf(e.title),
    popular: (e) => (popularity[e.title.slug] || 0) * 100 + ratingOf(e.title),
  }[order];
  if (!key) return entries;
  return entries
    .map((entry, index) => ({ entry, index, value: key(entry) }))
    .sort((a, b) => b.value - a.value || a.index - b.index)
    .map((x) => x.entry);
}

// A whole number from a query value within [min, max], else the fallback.
function queryInt(value, fallback, min, max) {
  const n = Number.parseInt(value, 10);
  if (!Number.isFinite(n)) return fallback;
  return Math.max(min, Math.min(max, n));
}

module.exports = { audienceOf, listedTitles, genreSlugsOf, titleItem, sortTitles, queryInt, yearOf, ratingOf };
