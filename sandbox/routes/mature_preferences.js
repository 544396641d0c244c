'use strict';

const { sendJson } = require('../lib/base');

// Each user's mature-content preferences, on the v2 interface and on the
// older form-based one. Both generations share one record per user (the
// legacy calls, which carry no user, use the user "legacy").
//
//   GET /api/users/me/mature-preferences (token) -> {"show_mature_content",
//       "onboarding_done", "mature_birth_year"} ({} until first written)
//   PUT /api/users/me/mature-preferences (token) {"show_mature_content"
//       (bool), "onboarding_done" (bool), "mature_birth_year"? (int)} -> the
//       stored record; anything else answers 422
//   GET /v10/orvanta/user_managing.php?type=get_mature_preferences ->
//       {"status": "success", "data": [record]} ("data": [] until written)
//   POST /v10/orvanta/user_managing.php (form) type=update_mature_preferences,
//       show_mature_content "1" | "0", mature_birth_year? -> {"status": "success"}
//   GET /v10/orvanta/user_managing.php?type=get_profile&user_auth=... ->
//       {"status": "success", "message", "data": [profile]} for a seeded
//       account, "data": [] for any other
//
//   POST /__sandbox/mature-preferences {"user_id"?, "record"} seeds a record;
//   GET /__sandbox/mature-preferences -> every user's record
//   POST /__sandbox/legacy-profile {"user_auth", "profile"} seeds the legacy
//       profile record of an account
module.exports = function register(router, context) {
  let records;
  let legacyProfiles;
  const reset = () => {
    records = new Map();
    legacyProfiles = new Map();
  };
  reset();
  router.onReset(reset);

  const signedIn = (req, res) => context.auth.userOrRefuse(req, res);

  router.get('/api/users/me/mature-preferences', (req, res) => {
    const userId = signedIn(req, res);
    if (!userId) return undefined;
    return records.get(userId) ?? {};
  });

  router.put('/api/users/me/mature-preferences', (req, res) => {
    const userId = signedIn(req, res);
    if (!userId) return undefined;
    const body = req.body.json;
    const valid = body && typeof body === 'object' && !Array.isArray(body)
      && typeof body.show_mature_content === 'boolean'
      && typeof body.onboarding_done === 'boolean'
      && (body.mature_birth_year === undefined || Number.isInteger(body.mature_birth_year));
    if (!valid) return sendJson(res, 422, { message: 'بدنهٔ درخواست نامعتبر است', error_code: 'invalid_body' });
    const record = { show_mature_content: body.show_mature_content, onboarding_done: body.onboarding_done };
    if (body.mature_birth_year !== undefined) record.mature_birth_year = body.mature_birth_year;
    records.set(userId, record);
    return record;
  });

  const fieldsOf = (req) => ({ ...req.query, ...(req.body?.form ?? {}), ...(req.body?.json ?? {}) });
  const legacy = (req, res) => {
    const fields = fieldsOf(req);
    switch (fields.type) {
      case 'get_mature_preferences': {
        const record = records.get('legacy');
        return { status: 'success', data: record ? [record] : [] };
      }
      case 'update_mature_preferences': {
        if (fields.show_mature_content !== '1' && fields.show_mature_content !== '0') {
          return sendJson(res, 200, { status: 'error', message: 'invalid value' });
        }
        const record = { show_mature_content: fields.show_mature_content, onboarding_done: '1' };
        if (fields.mature_birth_year !== undefined) record.mature_birth_year = fields.mature_birth_year;
        records.set('legacy', record);
        return { status: 'success' };
      }
      case 'get_profile': {
        const profile = legacyProfiles.get(fields.user_auth ?? '');
        return { status: 'success', message: 'ok', data: profile ? [profile] : [] };
      }
      default:
        return sendJson(res, 400, { status: 'error', message: 'unknown type' });
    }
  };
  router.get('/v10/orvanta/user_managing.php', legacy);
  router.post('/v10/orvanta/user_managing.php', legacy);

  router.control('POST', 'mature-preferences', (req) => {
    const body = req.body.json ?? {};
    records.set(body.user_id ?? 'legacy', body.record ?? {});
    return { ok: true };
  });
  router.control('GET', 'mature-preferences', () => Object.fromEntries(records));
  router.control('POST', 'legacy-profile', (req) => {
    const body = req.body.json ?? {};
    legacyProfiles.set(String(body.user_auth ?? ''), body.profile ?? {});
    return { ok: true };
  });
};
