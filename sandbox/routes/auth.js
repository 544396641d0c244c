'use strict';

const crypto = require('crypto');
const { sendJson, sleep } = require('../lib/base');

// Sign-in sessions of the v2 API: the token renewal and the current user.
//
// Access tokens look like the service's (three dot-separated parts, the
// middle one a base64url JSON payload with "sub" and "exp"); the sandbox
// remembers which it issued. A test starts a session and makes its access
// tokens stale on demand through the control surface:
//
//   POST /__sandbox/auth/session {"user_id"?, "access_ttl_s"?, "rotate"?, "refresh_delay_ms"?}
//        -> {"user_id", "access_token", "refresh_token"}; forgets earlier sessions
//   POST /__sandbox/auth/expire  -> every access token issued so far is refused
//   GET  /__sandbox/auth/state   -> {"refreshes", "access_tokens", "refresh_tokens"}
//
// With "rotate" (the default) each renewal answers a new refresh token and
// retires the old one; without it the answer has no "refresh_token" and the
// old one stays valid.
module.exports = function register(router, { data }) {
  const demo = data.get('auth');
  let state;

  const reset = () => {
    state = {
      access: new Map(),
      refresh: new Map(),
      refreshes: 0,
      counter: 0,
      options: { access_ttl_s: demo.access_ttl_s, rotate: true, refresh_delay_ms: 0 },
      userId: demo.user.id,
    };
  };
  reset();
  router.onReset(reset);

  const b64url = (value) => Buffer.from(JSON.stringify(value)).toString('base64url');

  const issueAccess = (userId) => {
    const exp = Math.floor(Date.now() / 1000) + state.options.access_ttl_s;
    state.counter += 1;
    const token = `${b64url({ alg: 'HS256', typ: 'JWT' })}.${b64url({ sub: userId, exp, jti: state.counter })}.sandbox`;
    state.access.set(token, { userId, exp, stale: false });
    return token;
  };

  const issueRefresh = (userId) => {
    const token = `rt_${crypto.randomBytes(16).toString('hex')}`;
    state.refresh.set(token, { userId });
    return token;
  };

  // The user of a valid access token in the request, or null.
  const signedInUser = (req) => {
    const found = /^Bearer (.+)$/.exec(req.headers.authorization || '');
    const entry = found ? state.access.get(found[1]) : null;
    if (!entry || entry.stale || entry.exp * 1000 <= Date.now()) return null;
    return entry.userId;
  };

  const unauthorized = (res, message, code) => sendJson(res, 401, { message, error_code: code });

  router.post('/api/auth/refresh', async (req, res) => {
    const body = req.body.json;
    const token = body && typeof body.refresh_token === 'string' ? body.refresh_token : null;
    if (state.options.refresh_delay_ms) await sleep(state.options.refresh_delay_ms);
    state.refreshes += 1;
    const entry = token ? state.refresh.get(token) : null;
    if (!entry) return unauthorized(res, 'Invalid refresh token', 'invalid_refresh_token');
    const answer = {
      access_token: issueAccess(entry.userId),
      token_type: 'Bearer',
      expires_in: state.options.access_ttl_s,
    };
    if (state.options.rotate) {
      state.refresh.delete(token);
      answer.refresh_token = issueRefresh(entry.userId);
    }
    return answer;
  });

  router.get('/api/auth/me', (req, res) => {
    const userId = signedInUser(req);
    if (!userId) return unauthorized(res, 'Unauthorized', 'unauthorized');
    return { user: { ...demo.user, id: userId } };
  });

  router.control('POST', 'auth/session', (req) => {
    const options = (req.body && req.body.json) || {};
    reset();
    if (typeof options.access_ttl_s === 'number') state.options.access_ttl_s = options.access_ttl_s;
    if (typeof options.rotate === 'boolean') state.options.rotate = options.rotate;
    if (typeof options.refresh_delay_ms === 'number') state.options.refresh_delay_ms = options.refresh_delay_ms;
    if (typeof options.user_id === 'string' && options.user_id) state.userId = options.user_id;
    return {
      user_id: state.userId,
      access_token: issueAccess(state.userId),
      refresh_token: issueRefresh(state.userId),
    };
  });

  router.control('POST', 'auth/expire', () => {
    for (const entry of state.access.values()) entry.stale = true;
    return { ok: true, expired: state.access.size };
  });

  router.control('GET', 'auth/state', () => ({
    refreshes: state.refreshes,
    access_tokens: state.access.size,
    refresh_tokens: state.refresh.size,
  }));
};
