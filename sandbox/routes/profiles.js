'use strict';

const crypto = require('crypto');
const { sendJson } = require('../lib/base');

// The demo user's viewing profiles (data/profiles.json): "pf_1001" (adult),
// "pf_1002" (adult, locked with the PIN "4826") and "pf_1003" (kids). Every
// call needs a valid access token (401 "AUTH_REQUIRED" /
// "ACCESS_TOKEN_EXPIRED").
//
//   GET   /api/profiles                     -> [profile, ...]
//   GET   /api/profiles/avatars?type=kids   -> [{"id", "name", "imageUrl", "type"}]
//   PATCH /api/profiles/<id> {"name"?, "type"?, "maturityLevel"?, "avatarId"?}
//         -> the updated profile; an unknown id answers 404
//         "PROFILE_NOT_FOUND", a blank name 422 "invalid_name"
//   POST  /api/profiles/<id>/verify-pin {"pin"} -> {"pin_token",
//         "pin_verified_until"}; a wrong PIN answers 403 "PIN_INVALID"
//
// Changes live in memory until /__sandbox/reset. GET /__sandbox/profiles/state
// shows the profiles and the PIN tokens issued.
//
// For the other route modules: context.profiles.list(), .find(id) and
// .pinValid(id, token).
module.exports = function register(router, context) {
  const { data } = context;
  let state;
  const reset = () => {
    const demo = data.get('profiles');
    state = { profiles: demo.profiles, pins: demo.pins, pinTtl: demo.pin_token_ttl_s, avatars: demo.avatars, tokens: new Map() };
  };
  reset();
  router.onReset(reset);

  context.profiles = {
    list: () => structuredClone(state.profiles),
    find: (id) => state.profiles.find((profile) => profile.id === id) || null,
    pinValid: (id, token) => {
      const entry = token ? state.tokens.get(token) : null;
      return Boolean(entry && entry.profileId === id && entry.until > Date.now());
    },
  };

  const denied = (req, res) => {
    const who = context.auth.check(req);
    if (who.userId) return false;
    sendJson(res, who.status, { message: who.message, error_code: who.error_code });
    return true;
  };

  router.get('/api/profiles', (req, res) => (denied(req, res) ? undefined : context.profiles.list()));

  router.get('/api/profiles/avatars', (req, res) => {
    if (denied(req, res)) return undefined;
    const type = req.query.type;
    return state.avatars.filter((avatar) => !type || avatar.type === type);
  });

  router.patch('/api/profiles/:id', (req, res) => {
    if (denied(req, res)) return undefined;
    const profile = context.profiles.find(req.params.id);
    if (!profile) return sendJson(res, 404, { message: 'پروفایل پیدا نشد', error_code: 'PROFILE_NOT_FOUND' });
    const body = req.body.json && typeof req.body.json === 'object' ? req.body.json : {};
    if (body.name !== undefined) {
      const name = String(body.name).trim();
      if (!name) return sendJson(res, 422, { message: 'نام پروفایل خالی است', error_code: 'invalid_name' });
      profile.name = name;
    }
    for (const key of ['type', 'maturityLevel', 'avatarId']) {
      if (typeof body[key] === 'string' && body[key]) profile[key] = body[key];
    }
    return structuredClone(profile);
  });

  router.post('/api/profiles/:id/verify-pin', (req, res) => {
    if (denied(req, res)) return undefined;
    const profile = context.profiles.find(req.params.id);
    if (!profile) return sendJson(res, 404, { message: 'پروفایل پیدا نشد', error_code: 'PROFILE_NOT_FOUND' });
    const pin = req.body.json && req.body.json.pin !== undefined ? String(req.body.json.pin) : '';
    const expected = state.pins[profile.id];
    if (expected !== undefined && pin !== expected) {
      return sendJson(res, 403, { message: 'رمز پروفایل اشتباه است', error_code: 'PIN_INVALID' });
    }
    const token = `pin_${crypto.randomBytes(12).toString('hex')}`;
    const until = Date.now() + state.pinTtl * 1000;
    state.tokens.set(token, { profileId: profile.id, until });
    return { pin_token: token, pin_verified_until: new Date(until).toISOString() };
  });

  router.control('GET', 'profiles/state', () => ({
    profiles: state.profiles,
    pin_tokens: [...state.tokens].map(([token, entry]) => ({ token, profile_id: entry.profileId, until: new Date(entry.until).toISOString() })),
  }));
};
