'use strict';

const crypto = require('crypto');
const { sendJson, sleep } = require('../lib/base');
const { withDates } = require('../lib/data');

// The AI assistant (data/ai.json). Every call needs a valid access token.
//
//   POST /api/ai/chat/stream {"message", "feature_type"?, "movie_ids"?,
//        "history"?} -> server-sent events:
//        - a scripted failure (POST /__sandbox/ai/script) first: an HTTP
//          error answer ("status", "json") or its "events";
//        - HTTP 402 "AI_TOKENS_EXHAUSTED" when the user's tokens are used up
//          (limit above 0, nothing left);
//        - a message holding a script's text ("سهمیه تمام"): that script's
//          events (a token, then an error with status "429" and
//          "AI_TOKENS_EXHAUSTED");
//        - a canned answer ("answers") for the four suggested prompts and the
//          three feature openers (matched on the message, and the
//          "feature_type" where given, ignoring U+200C): one token event
//          every "token_delay_ms" (80), then "done";
//        - anything else: "stream.answer", whose bytes go out in pieces of
//          "chunk_bytes" (37) with "chunk_delay_ms" between them, so some
//          pieces end inside a Persian character.
//        Each answer takes its "tokens_consumed" from the user's quota and
//        its done event carries the new counters ("quota") and the answer's
//        id ("message_id", or "id" where the answer says so: "aim_1", ...).
//        The same question asked again by the same user is answered from
//        the cache: "from_cache" true and no tokens taken.
//   GET  /api/ai/usage            -> {"quota", "plan"}, the user's counters
//   GET  /api/ai/suggestions      -> {"prompts"} (empty with the knob below)
//   POST /api/ai/feedback {"message_id", "is_positive", "feature_type"?} -> {"ok"}
//   GET  /api/ai/credit-packages  -> {"packages": [...]}
//   POST /api/ai/credit/purchase {"credit_package_id"} -> {"payment_url",
//        "payment_id"}; the URL is a page of this base; an unknown package
//        answers 404 "CREDIT_PACKAGE_NOT_FOUND"
//   GET  /pay/ai-credit/<payment id> -> the payments module's page with
//        its choices (routes/payments.js); paying adds the package's tokens.
//        The payments knob "credit_url": "relative" answers a bare path
//
// For the other route modules: context.ai.quotaFor(userId), the user's
// {"ai_tokens_remaining", "ai_tokens_limit"} (GET /api/subscription reports
// them), and context.ai.addTokens(userId, tokens) for a paid purchase.
//
//   GET  /__sandbox/ai -> the chat requests, the answers sent ({"message_id",
//        "user_id"}), the feedback (each with "matched": whether its
//        "message_id" names an answer sent) and the purchases received
//   POST /__sandbox/ai/quota {"limit", "remaining", "user_id"?} -> the
//        counters of one user, or without "user_id" of every user (-1:
//        unlimited, 0: not in the plan)
//   POST /__sandbox/ai/script {"name", "times"?} -> the next chat (or
//        "times" chats) answered by the failure "failures"[name]; a null
//        name clears the scripts
//   POST /__sandbox/ai/options {"token_delay_ms"?, "empty_suggestions"?} ->
//        the canned answers' pace; suggestions answered as an empty list
module.exports = function register(router, context) {
  const demo = context.data.get('ai');
  let state;
  const reset = () => {
    state = {
      chats: [],
      answers: [],
      feedback: [],
      purchases: [],
      quotas: {},
      defaultQuota: { limit: demo.quota.ai_tokens_limit, remaining: demo.quota.ai_tokens_remaining },
      scripts: [],
      asked: {},
      tokenDelayMs: demo.stream.token_delay_ms,
      emptySuggestions: false,
    };
  };
  reset();
  router.onReset(reset);

  const signedIn = (req, res) => context.auth.userOrRefuse(req, res);
  const bodyOf = (req) => (req.body.json && typeof req.body.json === 'object' ? req.body.json : {});
  const plain = (text) => String(text === undefined || text === null ? '' : text).replace(/\u200c/g, '').trim();

  const quotaOf = (userId) => {
    if (!state.quotas[userId]) state.quotas[userId] = { ...state.defaultQuota };
    return state.quotas[userId];
  };
  const countersOf = (userId) => {
    const q = quotaOf(userId);
    return { ai_tokens_remaining: q.remaining, ai_tokens_limit: q.limit };
  };
  const consume = (userId, tokens) => {
    const q = quotaOf(userId);
    if (q.limit !== -1) q.remaining = Math.max(0, q.remaining - tokens);
  };
  // A paid token purchase adds to the user's remaining tokens.
  const addTokens = (userId, tokens) => {
    const q = quotaOf(userId);
    if (q.limit !== -1) q.remaining += tokens;
  };
  context.ai = { quotaFor: countersOf, addTokens };

  // The scripted failure for this chat, if any.
  const takeScript = () => {
    const script = state.scripts[0];
    if (!script) return null;
    script.times -= 1;
    if (script.times <= 0) state.scripts.shift();
    return demo.failures[script.name];
  };
  const cannedAnswer = (body) => {
    const message = plain(body.message);
    const feature = body.feature_type === undefined || body.feature_type === null ? null : String(body.feature_type);
    return demo.answers.find((a) => plain(a.when.message) === message
      && (a.when.feature_type === undefined || a.when.feature_type === feature)) || null;
  };
  // The done event of an answer: its counters after the tokens it took, its
  // id, and "from_cache" for a question the user asked before.
  const finish = (userId, body, done, consumed, idKey) => {
    const key = `${userId}\n${plain(body.message)}\n${plain(body.feature_type)}`;
    const cached = state.asked[key] === true;
    state.asked[key] = true;
    if (!cached) consume(userId, consumed);
    const id = `aim_${state.answers.length + 1}`;
    state.answers.push({ message_id: id, user_id: userId });
    const event = { ...done, tokens_consumed: cached ? 0 : consumed, quota: countersOf(userId), [idKey || 'message_id']: id };
    if (cached) event.from_cache = true;
    return event;
  };
  const sse = (event) => `data: ${JSON.stringify(event)}\n\n`;
  const startStream = (res) => {
    if (res.socket) res.socket.setNoDelay(true);
    res.writeHead(200, { 'Content-Type': 'text/event-stream; charset=utf-8', 'Cache-Control': 'no-cache' });
    res.flushHeaders();
  };
  // Bytes in pieces of `size` with `delay` between them.
  const writeInPieces = async (res, bytes, size, delay) => {
    for (let offset = 0; offset < bytes.length; offset += size) {
      if (res.destroyed) return;
      res.write(bytes.subarray(offset, offset + size));
      await sleep(delay);
    }
  };
  // One event at a time, `delay` apart.
  const writeEvents = async (res, events, delay) => {
    for (const event of events) {
      if (res.destroyed) return;
      res.write(sse(event));
      if (delay > 0) await sleep(delay);
    }
  };

  router.post('/api/ai/chat/stream', async (req, res) => {
    const userId = signedIn(req, res);
    if (!userId) return undefined;
    const body = bodyOf(req);
    const message = String(body.message === undefined ? '' : body.message);
    state.chats.push(body);

    const failure = takeScript();
    if (failure && failure.status) return sendJson(res, failure.status, failure.json || {});
    if (failure) {
      startStream(res);
      await writeEvents(res, failure.events, state.tokenDelayMs);
      res.end();
      return undefined;
    }
    const quota = quotaOf(userId);
    if (quota.limit > 0 && quota.remaining <= 0) {
      return sendJson(res, 402, { message: 'not enough AI tokens', error_code: 'AI_TOKENS_EXHAUSTED' });
    }

    const script = demo.stream.scripts.find((s) => message.includes(s.when_message_contains));
    const canned = script ? null : cannedAnswer(body);
    startStream(res);
    if (script) {
      await writeInPieces(res, Buffer.from(script.events.map(sse).join(''), 'utf8'), demo.stream.chunk_bytes, demo.stream.chunk_delay_ms);
    } else if (canned) {
      const tokens = canned.tokens.map((content) => ({ type: 'token', content }));
      await writeEvents(res, tokens, state.tokenDelayMs);
      const done = { type: 'done', message: canned.tokens.join('').trim(), recommendations: canned.recommendations, next_answer: canned.next_answer };
      if (!res.destroyed) res.write(sse(finish(userId, body, done, canned.tokens_consumed, canned.id_key)));
    } else {
      const events = demo.stream.answer.map((event) => {
        if (event.type !== 'done') return event;
        const { tokens_consumed: consumed, ...done } = event;
        return finish(userId, body, done, consumed);
      });
      await writeInPieces(res, Buffer.from(events.map(sse).join(''), 'utf8'), demo.stream.chunk_bytes, demo.stream.chunk_delay_ms);
    }
    res.end();
    return undefined;
  });

  router.get('/api/ai/usage', (req, res) => {
    const userId = signedIn(req, res);
    if (!userId) return undefined;
    return withDates({ ...demo.usage, quota: { ...countersOf(userId), period_ends_at: demo.quota.period_ends_at } });
  });
  router.get('/api/ai/suggestions', (req, res) => {
    if (!signedIn(req, res)) return undefined;
    return state.emptySuggestions ? { prompts: [] } : demo.suggestions;
  });
  router.get('/api/ai/credit-packages', (req, res) => (signedIn(req, res) ? demo.credit_packages : undefined));

  router.post('/api/ai/feedback', (req, res) => {
    if (!signedIn(req, res)) return undefined;
    const body = bodyOf(req);
    const matched = state.answers.some((a) => a.message_id === body.message_id);
    state.feedback.push({ ...body, matched });
    return { ok: true };
  });

  router.post('/api/ai/credit/purchase', (req, res) => {
    const userId = signedIn(req, res);
    if (!userId) return undefined;
    const id = String(bodyOf(req).credit_package_id || '');
    const known = demo.credit_packages.packages.some((p) => p && typeof p === 'object' && p.id === id);
    if (!known) return sendJson(res, 404, { message: 'بسته پیدا نشد', error_code: 'CREDIT_PACKAGE_NOT_FOUND' });
    const pack = demo.credit_packages.packages.find((p) => p && typeof p === 'object' && p.id === id);
    const credit = Number(pack.credit_amount || pack.creditAmount || 0) + Number(pack.bonus_amount || pack.bonusAmount || 0);
    const paymentId = context.payments
      ? context.payments.create({ type: 'ai_credit', user_id: userId, credit_package_id: id, credit_amount: credit }).id
      : `pay_${crypto.randomBytes(6).toString('hex')}`;
    state.purchases.push({ credit_package_id: id, payment_id: paymentId });
    const base = req.base.urls[req.scheme] || req.base.urls.http;
    const relative = context.payments && context.payments.creditUrlIsRelative();
    return { payment_url: `${relative ? '' : base}/pay/ai-credit/${paymentId}`, payment_id: paymentId };
  });

  router.get('/pay/ai-credit/:id', (req, res) => {
    if (context.payments) return context.payments.page(req, res);
    const page = Buffer.from(`<!doctype html><html lang="fa" dir="rtl"><head><meta charset="utf-8"><title>پرداخت آزمایشی</title></head>` +
      `<body><h1>پرداخت آزمایشی</h1><p>${req.params.id.replace(/[^A-Za-z0-9_]/g, '')}</p></body></html>`);
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Content-Length': page.length });
    res.end(page);
    return undefined;
  });

  router.control('GET', 'ai', () => ({
    chats: state.chats, answers: state.answers, feedback: state.feedback, purchases: state.purchases,
  }));

  const whole = (v) => Number.isInteger(v);
  router.control('POST', 'ai/quota', (req, res) => {
    const b = req.body.json || {};
    if (!whole(b.limit) || !whole(b.remaining)) {
      return sendJson(res, 400, { message: '"limit" and "remaining" must be whole numbers', error_code: 'bad_control' });
    }
    const quota = { limit: b.limit, remaining: b.remaining };
    if (b.user_id) {
      state.quotas[String(b.user_id)] = quota;
    } else {
      state.defaultQuota = quota;
      state.quotas = {};
    }
    return { ok: true };
  });
  router.control('POST', 'ai/script', (req, res) => {
    const b = req.body.json || {};
    if (b.name === null) {
      state.scripts = [];
      return { ok: true };
    }
    if (!Object.prototype.hasOwnProperty.call(demo.failures, b.name)) {
      return sendJson(res, 400, { message: `"name" must be one of ${Object.keys(demo.failures).join(', ')}`, error_code: 'bad_control' });
    }
    state.scripts.push({ name: b.name, times: whole(b.times) && b.times > 0 ? b.times : 1 });
    return { ok: true };
  });
  router.control('POST', 'ai/options', (req) => {
    const b = req.body.json || {};
    if (whole(b.token_delay_ms) && b.token_delay_ms >= 0) state.tokenDelayMs = b.token_delay_ms;
    if (typeof b.empty_suggestions === 'boolean') state.emptySuggestions = b.empty_suggestions;
    return { ok: true, token_delay_ms: state.tokenDelayMs, empty_suggestions: state.emptySuggestions };
  });
};
