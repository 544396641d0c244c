'use strict';

const { sendJson } = require('../lib/base');
const { withDates } = require('../lib/data');
const { catalogueOf } = require('../lib/catalogue');

// Each profile's watch list and favourites (data/lists.json). Every call
// needs a valid access token and one of the user's profiles as "profile_id"
// (query on GET and DELETE, body on POST; 400 "PROFILE_REQUIRED").
//
//   GET    /api/watchlist?profile_id, /api/favorites?profile_id
//          -> [{"content_type", "content_id", "added_at", "content"}],
//          newest first; favourites also carry "legacy_tag" (and "vid_tag"
//          when one was sent). Of pf_1001's favourites, "mv_105" comes with a
//          content without "slug" and "mv_103" without "content" at all (the
//          entry is the title).
//   POST   /api/watchlist, /api/favorites {"profile_id", "content_type",
//          "content_id", "vid_tag"?} -> 201 {"ok"}; an unknown title (or one
//          of the other type) answers 404 "CONTENT_NOT_FOUND"; adding twice
//          keeps one entry
//   DELETE /api/watchlist/<type>/<id>?profile_id, /api/favorites/... -> 204;
//          a title not in the list answers 404 "NOT_IN_LIST"
//
//   GET /__sandbox/lists -> both lists of every profile
module.exports = function register(router, context) {
  const catalogue = catalogueOf(context.data);
  const demo = context.data.get('lists');
  let state;
  const reset = () => {
    const fresh = context.data.get('lists');
    state = {
      watchlist: new Map(Object.entries(withDates(fresh.watchlist))),
      favorites: new Map(Object.entries(withDates(fresh.favorites))),
    };
  };
  reset();
  router.onReset(reset);

  const fail = (res, error) => sendJson(res, error.status, { message: error.message, error_code: error.error_code });

  const profileOf = (req, res, value) => {
    const who = context.auth.check(req);
    if (!who.userId) {
      sendJson(res, who.status, { message: who.message, error_code: who.error_code });
      return null;
    }
    const profile = value ? context.profiles.find(String(value)) : null;
    if (!profile) fail(res, demo.errors.profile_required);
    return profile;
  };

  const entryWire = (entry, favourites) => {
    const found = catalogue.byId.get(entry.content_id);
    const content = found ? catalogue.contentObject(found.title.slug) : { id: entry.content_id };
    const out = { content_type: entry.content_type, content_id: entry.content_id, added_at: entry.added_at };
    if (favourites) {
      out.legacy_tag = entry.legacy_tag;
      if (entry.vid_tag) out.vid_tag = entry.vid_tag;
    }
    if (entry.without_slug) delete content.slug;
    if (entry.bare) return { ...out, ...content, content_type: entry.content_type };
    return { ...out, content };
  };

  const list = (name) => {
    const favourites = name === 'favorites';
    router.get(`/api/${name}`, (req, res) => {
      const profile = profileOf(req, res, req.query.profile_id);
      if (!profile) return undefined;
      const entries = state[name].get(profile.id) || [];
      return [...entries].reverse().map((entry) => entryWire(entry, favourites));
    });

    router.post(`/api/${name}`, (req, res) => {
      const body = req.body.json && typeof req.body.json === 'object' ? req.body.json : {};
      const profile = profileOf(req, res, body.profile_id);
      if (!profile) return undefined;
      const found = catalogue.byId.get(String(body.content_id || ''));
      if (!found || found.kind !== body.content_type) return fail(res, demo.errors.not_found);
      if (!state[name].has(profile.id)) state[name].set(profile.id, []);
      const entries = state[name].get(profile.id);
      if (!entries.some((e) => e.content_id === found.title.id)) {
        const entry = { content_type: found.kind, content_id: found.title.id, added_at: new Date().toISOString() };
        if (favourites) {
          entry.legacy_tag = found.title.slug;
          if (typeof body.vid_tag === 'string' && body.vid_tag) entry.vid_tag = body.vid_tag;
        }
        entries.push(entry);
      }
      return sendJson(res, 201, { ok: true });
    });

    router.delete(`/api/${name}/:type/:id`, (req, res) => {
      const profile = profileOf(req, res, req.query.profile_id);
      if (!profile) return undefined;
      const entries = state[name].get(profile.id) || [];
      const index = entries.findIndex((e) => e.content_type === req.params.type && e.content_id === req.params.id);
      if (index < 0) return fail(res, demo.errors.not_listed);
      entries.splice(index, 1);
      res.writeHead(204);
      res.end();
      return undefined;
    });
  };
  list('watchlist');
  list('favorites');

  router.control('GET', 'lists', () => ({
    watchlist: Object.fromEntries(state.watchlist),
    favorites: Object.fromEntries(state.favorites),
  }));
};
