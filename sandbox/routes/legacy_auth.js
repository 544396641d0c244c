'use strict';

const { sendJson } = require('../lib/base');
const { withDates } = require('../lib/data');

// Sign-in of the older form-based interface (legacy_auth.json).
//
//   POST /v10/orvanta/phone.php  "type" = "submit" with "phone" -> "sent";
//        "type" = "verify" with "phone" and "code": the fixed test code
//        ("code", "24680") -> "verified", any other code -> "wrong_code".
//        The fields are read from a form body, a JSON body or the query.
//        Every answer has status 200; a failure is {"status": "error", "message"}.
//   POST /v10/orvanta/login_v2.php  a form, or multipart with the single
//        part "pic" and the fields in the query -> the "login" user record
//        with "full_name" and "user_auth" as sent, sent as JSON text
//        (text/html, as the scripts answer). The request log keeps the form
//        text in the order sent, or the parts with their names. With
//        "sign_in_method" = "google" the "google_token" must be an id token
//        of the stand-in Google provider (google_oauth.js) whose "sub" is
//        the "google_id" sent; otherwise 401 "Google token rejected".
//   GET  /v10/orvanta/device_login.php?type=submit&user_tag&token_id&token
//        -> the television link answer chosen by the control below
//           ("device_answers": "success" by default).
//
// Controls:
//
//   POST /__sandbox/legacy-auth/phone {"fail": <name of "failures"> | null, "times"?}
//        -> the next phone.php requests (every one, or `times` of them)
//           answer that failure; null clears it
//   POST /__sandbox/legacy-auth/device {"answer": <name of "device_answers">}
//        -> device_login.php answers that way until the next reset
module.exports = function register(router, context) {
  const { data } = context;
  let failure = null;
  let deviceAnswer = 'success';
  router.onReset(() => {
    failure = null;
    deviceAnswer = 'success';
  });

  const fields = (request) => ({ ...request.query, ...(request.body.json || {}), ...(request.body.form || {}) });

  router.post('/v10/orvanta/phone.php', (request) => {
    const demo = data.get('legacy_auth');
    if (failure && (failure.times === null || failure.used < failure.times)) {
      failure.used += 1;
      return demo.failures[failure.name];
    }
    const sent = fields(request);
    if (sent.type === 'submit') return demo.sent;
    if (sent.type === 'verify') return String(sent.code || '').trim() === demo.code ? demo.verified : demo.wrong_code;
    return { status: 'error', message: 'Unknown type' };
  });

  router.post('/v10/orvanta/login_v2.php', (request, res) => {
    const sent = fields(request);
    if (sent.sign_in_method === 'google') {
      const claims = context.google.verifyIdToken(sent.google_token);
      if (!claims || !sent.google_id || claims.sub !== sent.google_id) {
        res.writeHead(401, 'Google token rejected', { 'Content-Type': 'text/html; charset=utf-8' });
        res.end('Google token rejected');
        return undefined;
      }
    }
    const user = withDates(data.get('legacy_auth').login);
    user.full_name = sent.full_name ?? '';
    user.user_auth = sent.user_auth ?? '';
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(JSON.stringify(user));
  });

  router.get('/v10/orvanta/device_login.php', (request, res) => {
    const answer = data.get('legacy_auth').device_answers[deviceAnswer];
    if (answer.text !== undefined) {
      res.writeHead(answer.status, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(answer.text);
      return undefined;
    }
    return sendJson(res, answer.status, withDates(answer.body));
  });

  router.control('POST', 'legacy-auth/device', (request, res) => {
    const options = (request.body && request.body.json) || {};
    if (!Object.prototype.hasOwnProperty.call(data.get('legacy_auth').device_answers, options.answer)) {
      return sendJson(res, 400, { message: `unknown answer ${options.answer}`, error_code: 'bad_answer' });
    }
    deviceAnswer = options.answer;
    return { ok: true, answer: deviceAnswer };
  });

  router.control('POST', 'legacy-auth/phone', (request, res) => {
    const options = (request.body && request.body.json) || {};
    if (options.fail === null || options.fail === undefined) {
      failure = null;
      return { ok: true, fail: null };
    }
    if (!Object.prototype.hasOwnProperty.call(data.get('legacy_auth').failures, options.fail)) {
      return sendJson(res, 400, { message: `unknown failure ${options.fail}`, error_code: 'bad_failure' });
    }
    failure = { name: options.fail, times: typeof options.times === 'number' ? options.times : null, used: 0 };
    return { ok: true, fail: options.fail };
  });
};
