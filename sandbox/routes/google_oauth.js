'use strict';

const crypto = require('crypto');
const { sendJson } = require('../lib/base');

// A stand-in Google OAuth 2.0 provider (google_oauth.json): the
// authorization-code flow with PKCE, as the desktop's browser sign-in uses it.
//
//   GET  /o/oauth2/v2/auth?client_id&redirect_uri&response_type=code&scope
//        &code_challenge&code_challenge_method=S256&state&prompt
//        -> an HTML page listing the demo accounts (each a link back to the
//           redirect URI with a fresh code and the state) and a cancel link
//           ("error=access_denied"); a request it cannot take answers 400.
//           With a redirect chosen by the control below it answers 302 to
//           the redirect URI at once instead.
//   POST /token  a form of "code", "client_id", "redirect_uri",
//        "grant_type" = "authorization_code", "code_verifier"
//        -> {"id_token", "access_token", "token_type", "expires_in",
//           "scope"}; the client id, the redirect URI of the authorization,
//           the grant type and S256 of the verifier against the recorded
//           challenge are checked, and a code works once. Failures answer
//           400 or 401 {"error", "error_description"}, as Google does.
//
// The id token is a JWT signed with HS256 under the sandbox's key, with
// {iss, aud (the client id), sub, email, email_verified, name, picture, iat,
// exp}. Other modules check it with context.google.verifyIdToken(token):
// the claims, or null when the signature, the audience or the time fails.
//
// Controls:
//
//   POST /__sandbox/google/redirect {"mode": "code" | "access_denied" |
//        "wrong_state" | "no_code" | "error" | null, "error"?: text,
//        "account"?: index}
//        -> the next authorizations redirect at once that way (null: the
//           page again)
//   POST /__sandbox/google/token {"answer": "empty" | "no_id_token" |
//        "server_error" | "one_part" | "padded" | null}
//        -> the token endpoint answers that way: an empty body, no
//           "id_token", 500, an id token of one part, or a signed token
//           whose payload needs "==" to decode
//   GET  /__sandbox/google/state
//        -> {"client_id", "authorizations", "exchanges": [{"ok", "error"?,
//           "pkce"}]}
module.exports = function register(router, context) {
  const { data } = context;
  let state;
  const reset = () => {
    state = { codes: new Map(), redirect: null, tokenAnswer: null, authorizations: 0, exchanges: [] };
  };
  reset();
  router.onReset(reset);

  const demo = () => data.get('google_oauth');
  const base64url = (buffer) => Buffer.from(buffer).toString('base64url');
  const sign = (text) => crypto.createHmac('sha256', demo().signing_key).update(text).digest('base64url');

  const idTokenFor = (account, clientId, { padded = false } = {}) => {
    const now = Math.floor(Date.now() / 1000);
    const claims = {
      iss: demo().issuer,
      aud: clientId,
      sub: account.sub,
      email: account.email,
      email_verified: true,
      name: account.name,
      picture: account.picture,
      iat: now,
      exp: now + 3600,
    };
    if (padded) {
      // A payload of 3n+1 bytes, whose base64url form needs "==".
      claims.nonce = '';
      while (Buffer.byteLength(JSON.stringify(claims)) % 3 !== 1) claims.nonce += 'x';
    }
    const head = base64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
    const body = base64url(JSON.stringify(claims));
    return `${head}.${body}.${sign(`${head}.${body}`)}`;
  };

  context.google = {
    clientId: () => demo().client_id,
    verifyIdToken: (token) => {
      const parts = typeof token === 'string' ? token.split('.') : [];
      if (parts.length !== 3) return null;
      const expected = Buffer.from(sign(`${parts[0]}.${parts[1]}`));
      const given = Buffer.from(parts[2]);
      if (expected.length !== given.length || !crypto.timingSafeEqual(expected, given)) return null;
      let claims;
      try {
        claims = JSON.parse(Buffer.from(parts[1], 'base64url').toString('utf8'));
      } catch (_) {
        return null;
      }
      if (!claims || claims.aud !== demo().client_id) return null;
      if (typeof claims.exp !== 'number' || claims.exp * 1000 < Date.now()) return null;
      return claims;
    },
  };

  const escapeHtml = (text) =>
    String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);

  const withQuery = (uri, fields) => {
    const query = Object.entries(fields)
      .filter(([, value]) => value !== undefined)
      .map(([key, value]) => `${encodeURIComponent(key)}=${encodeURIComponent(value)}`)
      .join('&');
    return `${uri}${uri.includes('?') ? '&' : '?'}${query}`;
  };

  const issueCode = (query, account) => {
    const code = `4/sbx-${crypto.randomBytes(12).toString('base64url')}`;
    state.codes.set(code, {
      clientId: query.client_id,
      redirectUri: query.redirect_uri,
      challenge: query.code_challenge,
      account,
      used: false,
    });
    return code;
  };

  const badRequest = (res, text) => {
    res.writeHead(400, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(`<!doctype html><html><body><h1>400</h1><p>${escapeHtml(text)}</p></body></html>`);
  };

  router.get('/o/oauth2/v2/auth', (request, res) => {
    const query = request.query;
    if (query.client_id !== demo().client_id) return badRequest(res, 'invalid_client');
    if (query.response_type !== 'code') return badRequest(res, 'unsupported_response_type');
    if (!query.redirect_uri || !/^[a-z][a-z0-9+.-]*:\/oauth2callback$/i.test(query.redirect_uri)) {
      return badRequest(res, 'redirect_uri_mismatch');
    }
    if (query.code_challenge_method !== 'S256' || !query.code_challenge) return badRequest(res, 'invalid_request');
    state.authorizations += 1;
    const accounts = demo().accounts;
    const redirect = state.redirect;
    if (redirect) {
      const account = accounts[redirect.account] || accounts[0];
      const fields = { state: query.state };
      if (redirect.mode === 'code') fields.code = issueCode(query, account);
      if (redirect.mode === 'wrong_state') {
        fields.code = issueCode(query, account);
        fields.state = `${query.state || ''}-other`;
      }
      if (redirect.mode === 'access_denied') fields.error = 'access_denied';
      if (redirect.mode === 'error') fields.error = redirect.error || 'server_error';
      res.writeHead(302, { Location: withQuery(query.redirect_uri, fields) });
      res.end();
      return undefined;
    }
    const items = accounts
      .map((account) => {
        const link = withQuery(query.redirect_uri, { code: issueCode(query, account), state: query.state });
        return `<li><a href="${escapeHtml(link)}">${escapeHtml(account.name)} &lt;${escapeHtml(account.email)}&gt;</a></li>`;
      })
      .join('\n');
    const cancel = withQuery(query.redirect_uri, { error: 'access_denied', state: query.state });
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(`<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Sign in - Sandbox Google</title></head>
<body>
<h1>Choose an account</h1>
<p>to continue to ${escapeHtml(query.client_id)}</p>
<ul>
${items}
</ul>
<p><a href="${escapeHtml(cancel)}">Cancel</a></p>
</body></html>`);
    return undefined;
  });

  const tokenError = (res, status, error, description, pkce = false) => {
    state.exchanges.push({ ok: false, error, pkce });
    return sendJson(res, status, { error, error_description: description });
  };

  router.post('/token', (request, res) => {
    const form = request.body.form || {};
    const entry = state.codes.get(form.code);
    if (form.grant_type !== 'authorization_code') {
      return tokenError(res, 400, 'unsupported_grant_type', 'grant_type must be authorization_code');
    }
    if (form.client_id !== demo().client_id) return tokenError(res, 401, 'invalid_client', 'The OAuth client was not found.');
    if (!entry || entry.used) return tokenError(res, 400, 'invalid_grant', 'Malformed auth code.');
    if (entry.clientId !== form.client_id) return tokenError(res, 400, 'invalid_grant', 'Code issued to another client.');
    if (entry.redirectUri !== form.redirect_uri) return tokenError(res, 400, 'redirect_uri_mismatch', 'Bad Request');
    const computed = crypto.createHash('sha256').update(String(form.code_verifier || ''), 'utf8').digest('base64url');
    if (computed !== entry.challenge) return tokenError(res, 400, 'invalid_grant', 'Invalid code verifier.');
    entry.used = true;

    const answer = state.tokenAnswer;
    if (answer === 'server_error') return tokenError(res, 500, 'internal_failure', 'Backend Error', true);
    state.exchanges.push({ ok: true, pkce: true });
    if (answer === 'empty') {
      res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8' });
      res.end('');
      return undefined;
    }
    const tokens = {
      access_token: `ya29.sbx-${crypto.randomBytes(16).toString('base64url')}`,
      token_type: 'Bearer',
      expires_in: 3599,
      scope: 'openid https://www.googleapis.com/auth/userinfo.email https://www.googleapis.com/auth/userinfo.profile',
    };
    if (answer === 'one_part') tokens.id_token = 'sandbox-one-part-id-token';
    else if (answer !== 'no_id_token') {
      tokens.id_token = idTokenFor(entry.account, entry.clientId, { padded: answer === 'padded' });
    }
    return tokens;
  });

  const REDIRECT_MODES = ['code', 'access_denied', 'wrong_state', 'no_code', 'error'];
  router.control('POST', 'google/redirect', (request, res) => {
    const options = (request.body && request.body.json) || {};
    if (options.mode === null || options.mode === undefined) {
      state.redirect = null;
      return { ok: true, mode: null };
    }
    if (!REDIRECT_MODES.includes(options.mode)) {
      return sendJson(res, 400, { message: `unknown mode ${options.mode}`, error_code: 'bad_mode' });
    }
    state.redirect = { mode: options.mode, error: options.error, account: Number(options.account) || 0 };
    return { ok: true, mode: options.mode };
  });

  const TOKEN_ANSWERS = ['empty', 'no_id_token', 'server_error', 'one_part', 'padded'];
  router.control('POST', 'google/token', (request, res) => {
    const options = (request.body && request.body.json) || {};
    if (options.answer !== null && options.answer !== undefined && !TOKEN_ANSWERS.includes(options.answer)) {
      return sendJson(res, 400, { message: `unknown answer ${options.answer}`, error_code: 'bad_answer' });
    }
    state.tokenAnswer = options.answer ?? null;
    return { ok: true, answer: state.tokenAnswer };
  });

  router.control('GET', 'google/state', () => ({
    client_id: demo().client_id,
    authorizations: state.authorizations,
    exchanges: state.exchanges,
  }));
};
