'use strict';

const { sendJson } = require('../lib/base');
const { catalogueOf } = require('../lib/catalogue');

// The demo catalogue (data/catalogue.json): five films and two series, and
// the twenty films and one series of data/catalogue_more.json.
//
//   GET /api/movies/<slug>            a film; a series slug answers 404
//   GET /api/series/<slug>            a series; a film slug answers 404
//   GET /api/me/movies/<slug>?profile_id=<id>, /api/me/series/<slug>?...
//       the same with the profile's own "userState" ({"inWatchlist",
//       "isFavorite", "progressSeconds"}); needs a valid access token (401
//       "AUTH_REQUIRED" / "ACCESS_TOKEN_EXPIRED"), a profile of the user
//       (400 "PROFILE_REQUIRED"), and for the locked profile a valid
//       "x-profile-pin-token" (403 "PROFILE_LOCKED")
//   GET /api/series/<slug>/seasons    [{"id", "seasonNumber", "title"?, ...}]
//   GET /api/seasons/<id>/episodes    [{"id", "title", "episodeNumber",
//                                      "thumbnailUrl" or "stillUrl", ...}]
//
// Unknown titles answer 404 "CONTENT_NOT_FOUND". The store channel
// ("x-app-channel: store" or "x-robot-user: 1") sees only the titles under
// "store_catalogue"; the others answer 404 there.
//
//   POST /__sandbox/catalogue/delay {"slug", "ms"}
//        the film or series with that slug is answered "ms" milliseconds
//        late (0 or no slug: no delay)
//   POST /__sandbox/catalogue/personal {"status": 401 | 403 | null, "times"?}
//        the personal paths answer that status ("times" requests, or until
//        cleared with null or /__sandbox/reset)
module.exports = function register(router, context) {
  const catalogue = catalogueOf(context.data);
  const errors = context.data.get('catalogue').errors;
  let refusal;
  let delay;
  const reset = () => {
    refusal = null;
    delay = { slug: '', ms: 0 };
  };
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  reset();
  router.onReset(reset);

  const fail = (res, error) => sendJson(res, error.status, { message: error.message, error_code: error.error_code });
  const store = (req) => catalogue.audience(req).store;

  const publicTitle = (kind) => async (req, res) => {
    if (delay.ms > 0 && delay.slug === req.params.slug) await sleep(delay.ms);
    const title = catalogue.title(req.params.slug, kind, store(req));
    return title || fail(res, errors.not_found);
  };

  const personalTitle = (kind) => async (req, res) => {
    if (delay.ms > 0 && delay.slug === req.params.slug) await sleep(delay.ms);
    if (refusal && (refusal.times === null || refusal.times > 0)) {
      if (refusal.times !== null) refusal.times -= 1;
      return fail(res, errors[`personal_${refusal.status}`]);
    }
    const who = context.auth.check(req);
    if (!who.userId) return fail(res, who);
    const profileId = req.query.profile_id || req.headers['x-profile-id'];
    const profile = profileId ? context.profiles.find(profileId) : null;
    if (!profile) return fail(res, errors.profile_required);
    if (profile.isLocked === true && !context.profiles.pinValid(profile.id, req.headers['x-profile-pin-token'])) {
      return fail(res, errors.profile_locked);
    }
    const title = catalogue.title(req.params.slug, kind, store(req));
    if (!title) return fail(res, errors.not_found);
    const progress = context.playback ? context.playback.progressOf(profile.id, title.id) : null;
    title.userState = { inWatchlist: false, isFavorite: false, progressSeconds: progress ? progress.position_seconds : 0 };
    return title;
  };

  router.get('/api/movies/:slug', publicTitle('movie'));
  router.get('/api/series/:slug', publicTitle('series'));
  router.get('/api/me/movies/:slug', personalTitle('movie'));
  router.get('/api/me/series/:slug', personalTitle('series'));

  router.get('/api/series/:slug/seasons', (req, res) => catalogue.seasonList(req.params.slug, store(req)) || fail(res, errors.not_found));
  router.get('/api/seasons/:id/episodes', (req, res) => catalogue.episodeList(req.params.id, store(req)) || fail(res, errors.not_found));

  router.control('POST', 'catalogue/delay', (req) => {
    const body = req.body.json || {};
    delay = { slug: String(body.slug || ''), ms: Number.isFinite(body.ms) ? Math.max(0, body.ms) : 0 };
    return delay;
  });

  router.control('POST', 'catalogue/personal', (req, res) => {
    const body = req.body.json || {};
    if (body.status === null || body.status === undefined) {
      refusal = null;
      return { ok: true, refusal };
    }
    if (body.status !== 401 && body.status !== 403) {
      return sendJson(res, 400, { message: '"status" must be 401, 403 or null', error_code: 'bad_control' });
    }
    refusal = { status: body.status, times: Number.isInteger(body.times) ? body.times : null };
    return { ok: true, refusal };
  });
};
