'use strict';

const crypto = require('crypto');
const { sendJson } = require('../lib/base');

// The demo user's viewing profiles (data/profiles.json): "pf_1001" (adult),
// "pf_1002" (adult, locked with the PIN "4826") and "pf_1003" (kids), and
// the television codes a signed-in user confirms. Every call needs a valid
// access token (401 "AUTH_REQUIRED" / "ACCESS_TOKEN_EXPIRED").
//
//   GET    /api/profiles                     -> [profile, ...]
//   GET    /api/profiles/avatars?type=kids   -> [{"id", "name", "imageUrl", "type"}]
//          (the images are served under /orvanta/images/avatars/...)
//   POST   /api/profiles {"name", "type"?, "maturityLevel"?, "avatarId"?}
//          -> 201 the new profile ("pf_2001", "pf_2002", ...); a blank name
//          answers 422 "invalid_name", a full account (the plan's
//          "maxProfiles") 403 "PROFILE_LIMIT_REACHED"
//   PATCH  /api/profiles/<id> {"name"?, "type"?, "maturityLevel"?, "avatarId"?}
//          -> the updated profile; an unknown id answers 404
//          "PROFILE_NOT_FOUND", a blank name 422 "invalid_name"
//   DELETE /api/profiles/<id>               -> 204; unknown id 404
//   POST   /api/profiles/<id>/set-pin {"pin"}     -> {"success": true}, the
//          profile is locked; a PIN that is not four digits answers 422
//          "PIN_FORMAT"
//   POST   /api/profiles/<id>/remove-pin {"pin"}  -> {"success": true}, the
//          profile is unlocked; a wrong current PIN answers 403 "PIN_INVALID"
//   POST   /api/profiles/<id>/verify-pin {"pin"} -> {"pin_token",
//          "pin_verified_until"}; a wrong PIN answers 403 "PIN_INVALID"
//   POST   /api/tv/auth/confirm {"code", "device_id", "platform"} -> by the
//          code's state in profiles.json "tv_codes": "pending" {"success":
//          true, "status": "pending"}; "confirmed" {"success": true,
//          "status": "confirmed"} the first time, then "used"; "expired"
//          {"success": false, "status": "expired"}; an unknown code 404
//          "TV_CODE_NOT_FOUND"
//
// Changes live in memory until /__sandbox/reset. GET /__sandbox/profiles/state
// shows the profiles, their PINs, the PIN tokens issued and the television
// confirmations.
//
// For the other route modules: context.profiles.list(), .find(id) and
// .pinValid(id, token).
module.exports = function register(router, context) {
  const { data } = context;
  let state;
  const reset = () => {
    const demo = data.get('profiles');
    state = {
      profiles: demo.profiles,
      pins: demo.pins,
      pinTtl: demo.pin_token_ttl_s,
      avatars: demo.avatars,
      tokens: new Map(),
      nextId: demo.next_profile_number,
      tvCodes: demo.tv_codes,
      tvConfirmations: [],
    };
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

  const bodyOf = (req) => (req.body.json && typeof req.body.json === 'object' ? req.body.json : {});
  const missing = (res) => sendJson(res, 404, { message: 'پروفایل پیدا نشد', error_code: 'PROFILE_NOT_FOUND' });
  const maturityOf = (type) => (type === 'kids' ? 'kids' : 'adult');

  router.post('/api/profiles', (req, res) => {
    if (denied(req, res)) return undefined;
    const body = bodyOf(req);
    const name = String(body.name === undefined ? '' : body.name).trim();
    if (!name) return sendJson(res, 422, { message: 'نام پروفایل خالی است', error_code: 'invalid_name' });
    const plan = context.subscription ? context.subscription.current().plan : null;
    const limit = plan && Number.isInteger(plan.maxProfiles) ? plan.maxProfiles : 1;
    if (state.profiles.length >= limit) {
      return sendJson(res, 403, { message: 'به سقف تعداد پروفایل رسیده‌اید', error_code: 'PROFILE_LIMIT_REACHED' });
    }
    const type = typeof body.type === 'string' && body.type ? body.type : 'adult';
    const profile = {
      id: `pf_${state.nextId++}`,
      name,
      type,
      maturityLevel: typeof body.maturityLevel === 'string' && body.maturityLevel ? body.maturityLevel : maturityOf(type),
      isLocked: false,
      avatarId: typeof body.avatarId === 'string' && body.avatarId ? body.avatarId : null,
    };
    state.profiles.push(profile);
    return sendJson(res, 201, structuredClone(profile));
  });

  router.delete('/api/profiles/:id', (req, res) => {
    if (denied(req, res)) return undefined;
    const index = state.profiles.findIndex((profile) => profile.id === req.params.id);
    if (index < 0) return missing(res);
    state.profiles.splice(index, 1);
    delete state.pins[req.params.id];
    res.writeHead(204);
    res.end();
    return undefined;
  });

  router.post('/api/profiles/:id/set-pin', (req, res) => {
    if (denied(req, res)) return undefined;
    const profile = context.profiles.find(req.params.id);
    if (!profile) return missing(res);
    const pin = String(bodyOf(req).pin === undefined ? '' : bodyOf(req).pin);
    if (!/^[0-9]{4}$/.test(pin)) return sendJson(res, 422, { message: 'رمز باید چهار رقم باشد', error_code: 'PIN_FORMAT' });
    state.pins[profile.id] = pin;
    profile.isLocked = true;
    return { success: true };
  });

  router.post('/api/profiles/:id/remove-pin', (req, res) => {
    if (denied(req, res)) return undefined;
    const profile = context.profiles.find(req.params.id);
    if (!profile) return missing(res);
    const pin = String(bodyOf(req).pin === undefined ? '' : bodyOf(req).pin);
    if (state.pins[profile.id] !== undefined && pin !== state.pins[profile.id]) {
      return sendJson(res, 403, { message: 'رمز پروفایل اشتباه است', error_code: 'PIN_INVALID' });
    }
    delete state.pins[profile.id];
    profile.isLocked = false;
    return { success: true };
  });

  router.post('/api/tv/auth/confirm', (req, res) => {
    if (denied(req, res)) return undefined;
    const body = bodyOf(req);
    const code = String(body.code === undefined ? '' : body.code);
    const codeState = state.tvCodes[code];
    if (codeState === undefined) {
      return sendJson(res, 404, { success: false, message: 'کد پیدا نشد', error_code: 'TV_CODE_NOT_FOUND' });
    }
    state.tvConfirmations.push({ code, device_id: body.device_id, platform: body.platform, state: codeState });
    if (codeState === 'confirmed') {
      state.tvCodes[code] = 'used';
      return { success: true, status: 'confirmed' };
    }
    if (codeState === 'pending') return { success: true, status: 'pending' };
    return { success: false, status: codeState };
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
    pins: state.pins,
    tv_confirmations: state.tvConfirmations,
    pin_tokens: [...state.tokens].map(([token, entry]) => ({ token, profile_id: entry.profileId, until: new Date(entry.until).toISOString() })),
  }));
};
