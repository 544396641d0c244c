'use strict';

const crypto = require('crypto');
const { sendJson, sleep } = require('../lib/base');

// Sign-in of the v2 API: the one-time code and Google sign-in, the token
// renewal and the current user.
//
//   POST /api/auth/request-otp {"phone"}  -> {"success": true, "message",
//        "expires_in", "retry_after"}; a phone that is not an Iranian mobile
//        number answers 422 {"success": false, "error_code": "invalid_phone"}
//   POST /api/auth/verify-otp {"phone", "code", "device"} with the fixed test
//        code (auth.json "otp.code", "24680") -> {"access_token",
//        "refresh_token", "token_type", "expires_in", "user", "profiles"};
//        any other code answers 401 {"error_code": "OTP_INVALID"}, the
//        service's code for a wrong code
//   POST /api/auth/google {"id_token", "display_name"?, "device"} with the
//        fixed test token (auth.json "google.id_token",
//        "sandbox-google-id-token"), or an id token of the stand-in Google
//        provider (google_oauth.js: signature and audience checked) -> the
//        same answer; any other token answers 401
//        {"error_code": "invalid_id_token"}
//   POST /api/auth/refresh {"refresh_token"}, GET /api/auth/me
//
// Every sign-in signs in the one demo user (auth.json "user") and lists its
// profiles (profiles.json); the "device" objects sent are kept and shown by
// GET /__sandbox/auth/state.
//
// Access tokens look like the service's (three dot-separated parts, the
// middle one a base64url JSON payload with "sub" and "exp"); the sandbox
// remembers which it issued. A test starts a session and makes its access
// tokens stale on demand through the control surface:
//
//   POST /__sandbox/auth/session {"user_id"?, "access_ttl_s"?, "rotate"?, "refresh_delay_ms"?, "keep"?}
//        -> {"user_id", "access_token", "refresh_token"}; forgets earlier sessions,
//        unless "keep" is true (a second device of the same user: the other
//        options are then left as they are)
//   POST /__sandbox/auth/expire  -> every access token issued so far is refused
//   GET  /__sandbox/auth/state   -> {"refreshes", "access_tokens", "refresh_tokens",
//                                    "sign_ins": [{"method", "phone"?, "device"}]}
//   POST /__sandbox/auth/otp-failure {"mode": <name of auth.json "otp_failures"> | null,
//        "endpoint"?: "verify" (default) | "request", "times"?}
//        -> the next calls of that endpoint (every one, or `times` of them)
//           fail that way: "expired" (OTP_EXPIRED), "invalid" (OTP_INVALID),
//           "device_limit" (DEVICE_LIMIT_REACHED), "unavailable" (503 with a
//           message and no code), "server_error" (500 with an empty body),
//           "stall" (no answer until the client leaves); null clears it
//
// With "rotate" (the default) each renewal answers a new refresh token and
// retires the old one; without it the answer has no "refresh_token" and the
// old one stays valid.
//
// Other route modules check the caller's access token through
// context.auth.check(request): {userId} or {status, error_code, message},
// "AUTH_REQUIRED" without a known token and "ACCESS_TOKEN_EXPIRED" for one
// that is stale or past its time.
module.exports = function register(router, context) {
  const { data } = context;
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
      signIns: [],
      otpFailures: {},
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

  context.auth = {
    check(request) {
      const found = /^Bearer (.+)$/.exec(request.headers.authorization || '');
      const entry = found ? state.access.get(found[1]) : null;
      if (!entry) return { status: 401, error_code: 'AUTH_REQUIRED', message: 'Sign-in required' };
      if (entry.stale || entry.exp * 1000 <= Date.now()) {
        return { status: 401, error_code: 'ACCESS_TOKEN_EXPIRED', message: 'Access token expired' };
      }
      return { userId: entry.userId };
    },
    // The signed-in user's id; otherwise the refusal is answered and null
    // returned.
    userOrRefuse(request, res) {
      const who = context.auth.check(request);
      if (who.userId) return who.userId;
      sendJson(res, who.status, { message: who.message, error_code: who.error_code });
      return null;
    },
  };

  const signedIn = (method, details) => {
    state.signIns.push({ method, ...details });
    return {
      access_token: issueAccess(demo.user.id),
      refresh_token: issueRefresh(demo.user.id),
      token_type: 'Bearer',
      expires_in: state.options.access_ttl_s,
      user: { ...demo.user },
      profiles: context.profiles ? context.profiles.list() : [],
    };
  };

  // Plays the switched failure of an endpoint; true when it answered (or
  // stalled until the client left).
  const playFailure = async (endpoint, res) => {
    const failure = state.otpFailures[endpoint];
    if (!failure || (failure.times !== null && failure.used >= failure.times)) return false;
    failure.used += 1;
    const answer = demo.otp_failures[failure.mode];
    if (answer.stall_ms) {
      await new Promise((resolve) => {
        const timer = setTimeout(resolve, answer.stall_ms);
        res.on('close', () => {
          clearTimeout(timer);
          resolve();
        });
      });
      if (!res.writableEnded && !res.destroyed) sendJson(res, 504, { message: 'stalled' });
      return true;
    }
    if (answer.json !== undefined) {
      sendJson(res, answer.status, answer.json);
    } else {
      res.writeHead(answer.status, { 'Content-Type': 'text/plain; charset=utf-8' });
      res.end(answer.body || '');
    }
    return true;
  };

  const isMobileNumber = (phone) => /^(\+98|0098|98|0)?9\d{9}$/.test(String(phone || '').replace(/[\s-]/g, ''));

  router.post('/api/auth/request-otp', async (req, res) => {
    if (await playFailure('request', res)) return undefined;
    const body = req.body.json || {};
    if (!isMobileNumber(body.phone)) {
      return sendJson(res, 422, { success: false, message: 'شماره تلفن معتبر نیست', error_code: 'invalid_phone' });
    }
    return { success: true, message: 'OTP sent', expires_in: demo.otp.expires_in_s, retry_after: demo.otp.retry_after_s };
  });

  router.post('/api/auth/verify-otp', async (req, res) => {
    if (await playFailure('verify', res)) return undefined;
    const body = req.body.json || {};
    if (!isMobileNumber(body.phone) || (typeof body.code !== 'string' && typeof body.code !== 'number')) {
      return sendJson(res, 422, { message: 'شماره یا کد ارسال نشده است', error_code: 'invalid_request' });
    }
    if (String(body.code).trim() !== demo.otp.code) {
      return unauthorized(res, 'کد وارد شده صحیح نیست', 'OTP_INVALID');
    }
    return signedIn('phone_number', { phone: body.phone, device: body.device ?? null });
  });

  router.post('/api/auth/google', (req, res) => {
    const body = req.body.json || {};
    const claims = body.id_token === demo.google.id_token ? null : context.google.verifyIdToken(body.id_token);
    if (body.id_token !== demo.google.id_token && !claims) {
      return unauthorized(res, 'ورود با گوگل تأیید نشد', 'invalid_id_token');
    }
    const details = { display_name: body.display_name ?? null, device: body.device ?? null };
    if (claims) details.email = claims.email;
    return signedIn('google', details);
  });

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
    if (options.keep === true) {
      return { user_id: state.userId, access_token: issueAccess(state.userId), refresh_token: issueRefresh(state.userId) };
    }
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

  router.control('POST', 'auth/otp-failure', (req, res) => {
    const options = (req.body && req.body.json) || {};
    const endpoint = options.endpoint === 'request' ? 'request' : 'verify';
    if (options.mode === null || options.mode === undefined) {
      delete state.otpFailures[endpoint];
      return { ok: true, endpoint, mode: null };
    }
    if (!Object.prototype.hasOwnProperty.call(demo.otp_failures, options.mode)) {
      return sendJson(res, 400, { message: `unknown failure ${options.mode}`, error_code: 'bad_failure' });
    }
    state.otpFailures[endpoint] = {
      mode: options.mode,
      times: typeof options.times === 'number' ? options.times : null,
      used: 0,
    };
    return { ok: true, endpoint, mode: options.mode };
  });

  router.control('GET', 'auth/state', () => ({
    refreshes: state.refreshes,
    access_tokens: state.access.size,
    refresh_tokens: state.refresh.size,
    sign_ins: state.signIns,
  }));
};
