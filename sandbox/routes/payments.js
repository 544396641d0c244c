'use strict';

const crypto = require('crypto');
const { sendJson, sleep } = require('../lib/base');
const { withDates } = require('../lib/data');

// Plans payments (data/payments.json): discount codes, the web payment and
// its return, and the payment status the app polls. State lives in memory
// and the reset clears it.
//
//   POST /api/discounts/validate {"code", "plan_id", "stack_base_amount"?}
//        -> {"valid", "code", "final_amount"} for a plan the code covers,
//           else {"valid": false, "reason"}; every request is recorded
//   POST /api/payments/web/initiate (no bearer) {"type", "token", ...}
//        -> {"url": "/pay/<id>"}; knobs: "absolute" URL, status 201, an
//           empty URL, a slow answer ("slow_ms")
//   GET  /api/payments/web/request?type&token&... -> the payment made from
//        the query (its raw text recorded), 302 to /pay/<id>
//   GET  /pay/<id> -> a Persian right-to-left page with the choices pay,
//        fail, cancel and receipt; GET /pay/<id>/<choice> marks the payment
//        and answers 302 to "lunaveo://payment-return?type=gateway&status=
//        ...[&source=receipt]&payment_id=<id>"
//   GET  /api/payments/<id>/return-status -> {"ok", "payment_status",
//        "subscription_active", "payment_type", "quota"}
//
// Paying a plan makes the demo user premium for "paid_subscription_days"
// more days; paying an AI-credit purchase (routes/ai.js) adds its tokens.
//
//   POST /__sandbox/payments {"initiate"?: "relative" | "absolute" |
//        "status201" | "empty", "slow_ms"?, "pending_calls"?: N,
//        "return_status"?: "normal" | "inactive" | "not_ok" | "error",
//        "catalogue"?: bool, "offer"?: "admin" | "automatic" | "blocking" |
//        null, "direct_download"?: bool, "credit_url"?: "absolute" |
//        "relative", "complete"?: {"payment_id", "choice"}}
//   GET  /__sandbox/payments -> payments, validations, initiates, requests
module.exports = function register(router, context) {
  const demo = context.data.get('payments');
  let state;
  const reset = () => {
    state = {
      payments: {},
      validations: [],
      initiates: [],
      requests: [],
      statusCalls: {},
      knobs: {
        initiate: 'relative', slow_ms: 0, pending_calls: 0, return_status: 'normal',
        catalogue: false, offer: null, direct_download: false, credit_url: 'absolute',
      },
    };
  };
  reset();
  router.onReset(reset);

  context.paymentsCatalogue = () => (state.knobs.catalogue ? structuredClone(demo.catalogue) : null);
  context.subscriptionExtras = () => {
    const extras = {};
    if (state.knobs.offer) extras.renewal_offer = withDates(demo.renewal_offers[state.knobs.offer]);
    if (state.knobs.direct_download) extras.capabilities = withDates(demo.direct_download);
    return extras;
  };

  const newId = () => `pay_${crypto.randomBytes(5).toString('hex')}`;
  const baseOf = (req) => req.base.urls[req.scheme] || req.base.urls.http;
  const signedIn = (req, res) => context.auth.userOrRefuse(req, res);

  // For routes/ai.js: a credit purchase's payment and its page.
  context.payments = {
    create: (fields) => {
      const id = newId();
      state.payments[id] = { id, status: 'pending', ...fields };
      return state.payments[id];
    },
    creditUrlIsRelative: () => state.knobs.credit_url === 'relative',
  };

  const settle = (payment, choice) => {
    if (choice === 'pay' && payment.status !== 'paid') {
      payment.status = 'paid';
      if (payment.type === 'ai_credit') {
        context.ai.addTokens(payment.user_id, Number(payment.credit_amount || 0));
      } else {
        const now = Date.now();
        const current = context.subscription.current();
        const from = current.is_active && Date.parse(current.expiresAt) > now ? Date.parse(current.expiresAt) : now;
        context.subscription.setOverlay({
          status: 'active', is_active: true, startsAt: new Date(now).toISOString(),
          expiresAt: new Date(from + demo.paid_subscription_days * 86400000).toISOString(),
          plan: current.plan || { id: payment.plan, durationDays: demo.paid_subscription_days, maxProfiles: 3, maxDownloads: 5, maxConcurrentStreams: 2 },
        });
      }
    } else if (choice === 'fail') {
      payment.status = 'failed';
    } else if (choice === 'cancel') {
      payment.status = 'canceled';
    } else if (choice === 'receipt') {
      payment.receipt = true;
    }
  };

  const returnLink = (payment, choice) => {
    const status = choice === 'pay' ? 'success' : choice === 'receipt' ? 'pending' : 'failed';
    const source = choice === 'receipt' ? '&source=receipt' : '';
    return `lunaveo://payment-return?type=gateway&status=${status}${source}&payment_id=${payment.id}`;
  };

  router.post('/api/discounts/validate', (req, res) => {
    if (!signedIn(req, res)) return undefined;
    const body = req.body.json && typeof req.body.json === 'object' ? req.body.json : {};
    state.validations.push(body);
    const code = String(body.code || '').toUpperCase();
    const entry = demo.discount_codes[code];
    if (!entry) return { valid: false, reason: demo.unknown_code_reason };
    const amount = entry.valid_for[String(body.plan_id || '')];
    if (amount === undefined) return { valid: false, reason: entry.reason_elsewhere };
    return { valid: true, code, final_amount: amount };
  });

  router.post('/api/payments/web/initiate', async (req, res) => {
    const body = req.body.json && typeof req.body.json === 'object' ? req.body.json : {};
    state.initiates.push({ headers: req.headers, body });
    const payment = context.payments.create({ type: 'plan', plan: body.type, token: body.token, discount_code: body.discount_code || null });
    if (state.knobs.slow_ms) await sleep(state.knobs.slow_ms);
    const path = `/pay/${payment.id}`;
    switch (state.knobs.initiate) {
      // The server's own address as the browser reached it.
      case 'absolute': return { url: `${req.scheme}://${req.headers.host}${path}` };
      case 'status201': return sendJson(res, 201, { url: path });
      case 'empty': return { url: '' };
      default: return { url: path };
    }
  });

  router.get('/api/payments/web/request', (req, res) => {
    const raw = new URLSearchParams(req.query).toString();
    state.requests.push(raw); // the request log keeps the target as sent, too
    const payment = context.payments.create({ type: 'plan', plan: req.query.type, token: req.query.token, discount_code: req.query.discount_code || null });
    res.writeHead(302, { Location: `/pay/${payment.id}` });
    res.end();
    return undefined;
  });

  const page = (req, res) => {
    const payment = state.payments[req.params.id];
    if (!payment) return sendJson(res, 404, { message: 'Not found', error_code: 'PAYMENT_NOT_FOUND' });
    const links = Object.entries(demo.pay_page.choices)
      .map(([choice, label]) => `<li><a id="${choice}" href="${req.path.replace(/\/$/, '')}/${choice}">${label}</a></li>`)
      .join('');
    const html = Buffer.from(`<!doctype html><html lang="fa" dir="rtl"><head><meta charset="utf-8"><title>${demo.pay_page.title}</title></head>` +
      `<body><h1>${demo.pay_page.title}</h1><p>${payment.id}</p><ul>${links}</ul></body></html>`);
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Content-Length': html.length });
    res.end(html);
    return undefined;
  };
  const choose = (req, res) => {
    const payment = state.payments[req.params.id];
    const choice = req.params.choice;
    if (!payment || !demo.pay_page.choices[choice]) return sendJson(res, 404, { message: 'Not found', error_code: 'PAYMENT_NOT_FOUND' });
    settle(payment, choice);
    res.writeHead(302, { Location: returnLink(payment, choice) });
    res.end();
    return undefined;
  };
  router.get('/pay/ai-credit/:id/:choice', choose);
  router.get('/pay/:id/:choice', choose);
  router.get('/pay/:id', page);
  context.payments.page = page;

  router.get('/api/payments/:id/return-status', (req, res) => {
    const userId = signedIn(req, res);
    if (!userId) return undefined;
    const id = req.params.id;
    const payment = state.payments[id];
    state.statusCalls[id] = (state.statusCalls[id] || 0) + 1;
    const knob = state.knobs.return_status;
    if (knob === 'error') return sendJson(res, 500, { message: 'خطای سرور', error_code: 'server_error' });
    if (!payment || knob === 'not_ok') return { ok: false };
    const pending = state.statusCalls[id] <= state.knobs.pending_calls;
    const status = pending ? 'pending' : payment.status;
    const current = context.subscription.current();
    return {
      ok: true,
      payment_status: status,
      subscription_active: payment.type === 'plan' && status === 'paid' && knob !== 'inactive' && current.is_active === true,
      payment_type: payment.type,
      quota: { ...(current.quota || {}), ...context.ai.quotaFor(userId) },
    };
  });

  router.control('POST', 'payments', (req, res) => {
    const body = req.body.json || {};
    const knobs = ['initiate', 'slow_ms', 'pending_calls', 'return_status', 'catalogue', 'offer', 'direct_download', 'credit_url'];
    for (const key of knobs) if (body[key] !== undefined) state.knobs[key] = body[key];
    if (body.complete) {
      const payment = state.payments[body.complete.payment_id];
      if (!payment) return sendJson(res, 404, { message: 'no such payment', error_code: 'bad_control' });
      settle(payment, body.complete.choice || 'pay');
    }
    return { ok: true, knobs: state.knobs };
  });
  router.control('GET', 'payments', () => state);
};
