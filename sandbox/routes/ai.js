'use strict';

const crypto = require('crypto');
const { sendJson, sleep } = require('../lib/base');
const { withDates } = require('../lib/data');

// The AI assistant (data/ai.json). Every call needs a valid access token.
//
//   POST /api/ai/chat/stream {"message", "feature_type"?, "movie_ids"?,
//        "history"?} -> server-sent events ("data: {...}\n\n"), the canned
//        answer ("stream.answer": tokens, then "done" with
//        "recommendations" and "quota") or, for a message holding a
//        script's text ("سهمیه تمام"), that script's events (a token, then
//        an error with status "429" and "AI_TOKENS_EXHAUSTED"). The bytes
//        go out in pieces of "chunk_bytes" (37) with "chunk_delay_ms"
//        between them, so some pieces end inside a Persian character.
//   GET  /api/ai/usage            -> {"quota", "plan"}
//   GET  /api/ai/suggestions      -> {"prompts"}
//   POST /api/ai/feedback {"message_id", "is_positive", "feature_type"?} -> {"ok"}
//   GET  /api/ai/credit-packages  -> {"packages": [...]}
//   POST /api/ai/credit/purchase {"credit_package_id"} -> {"payment_url",
//        "payment_id"}; the URL is a page of this base; an unknown package
//        answers 404 "CREDIT_PACKAGE_NOT_FOUND"
//   GET  /pay/ai-credit/<payment id> -> the payments module's page with
//        its choices (routes/payments.js); paying adds the package's tokens.
//        The payments knob "credit_url": "relative" answers a bare path
//
//   GET /__sandbox/ai -> the chat requests, feedback and purchases received
module.exports = function register(router, context) {
  const demo = context.data.get('ai');
  let state;
  const reset = () => {
    state = { chats: [], feedback: [], purchases: [] };
  };
  reset();
  router.onReset(reset);

  const signedIn = (req, res) => {
    const who = context.auth.check(req);
    if (who.userId) return who.userId;
    sendJson(res, who.status, { message: who.message, error_code: who.error_code });
    return null;
  };
  const bodyOf = (req) => (req.body.json && typeof req.body.json === 'object' ? req.body.json : {});

  router.post('/api/ai/chat/stream', async (req, res) => {
    if (!signedIn(req, res)) return undefined;
    const body = bodyOf(req);
    const message = String(body.message === undefined ? '' : body.message);
    state.chats.push(body);
    const script = demo.stream.scripts.find((s) => message.includes(s.when_message_contains));
    const events = script ? script.events : demo.stream.answer;
    const bytes = Buffer.from(events.map((event) => `data: ${JSON.stringify(event)}\n\n`).join(''), 'utf8');
    if (res.socket) res.socket.setNoDelay(true);
    res.writeHead(200, { 'Content-Type': 'text/event-stream; charset=utf-8', 'Cache-Control': 'no-cache' });
    res.flushHeaders();
    const size = demo.stream.chunk_bytes;
    for (let offset = 0; offset < bytes.length; offset += size) {
      if (res.destroyed) return undefined;
      res.write(bytes.subarray(offset, offset + size));
      await sleep(demo.stream.chunk_delay_ms);
    }
    res.end();
    return undefined;
  });

  router.get('/api/ai/usage', (req, res) => (signedIn(req, res) ? withDates(demo.usage) : undefined));
  router.get('/api/ai/suggestions', (req, res) => (signedIn(req, res) ? demo.suggestions : undefined));
  router.get('/api/ai/credit-packages', (req, res) => (signedIn(req, res) ? demo.credit_packages : undefined));

  router.post('/api/ai/feedback', (req, res) => {
    if (!signedIn(req, res)) return undefined;
    state.feedback.push(bodyOf(req));
    return { ok: true };
  });

  router.post('/api/ai/credit/purchase', (req, res) => {
    if (!signedIn(req, res)) return undefined;
    const id = String(bodyOf(req).credit_package_id || '');
    const known = demo.credit_packages.packages.some((p) => p && typeof p === 'object' && p.id === id);
    if (!known) return sendJson(res, 404, { message: 'بسته پیدا نشد', error_code: 'CREDIT_PACKAGE_NOT_FOUND' });
    const pack = demo.credit_packages.packages.find((p) => p && typeof p === 'object' && p.id === id);
    const credit = Number(pack.credit_amount || pack.creditAmount || 0) + Number(pack.bonus_amount || pack.bonusAmount || 0);
    const paymentId = context.payments
      ? context.payments.create({ type: 'ai_credit', credit_package_id: id, credit_amount: credit }).id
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

  router.control('GET', 'ai', () => state);
};
