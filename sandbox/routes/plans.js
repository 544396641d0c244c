'use strict';

const { sendJson } = require('../lib/base');

// The plan catalogue (data/plans.json).
//
//   GET /api/plans -> the plans as an object {"plans", "pricingRegion",
//       "displayCurrency"} (the default) or as a bare list; with the pricing
//       headers "x-pricing-region" / "x-display-currency" ("headers") when
//       switched on, or each sent twice ("repeated_headers"). The plans are
//       written with both key families ("originalPrice" / "plan_price", ...):
//       "pl_direct_trial" offers direct download with 0 streams,
//       "pl_local_yearly" has no "priceUsd" and an unreadable discounted
//       price, one element has no id and one is not an object.
//
//   POST /__sandbox/plans {"shape"?: "object" | "list", "headers"?: "none" |
//        "once" | "twice"} -> how the plans are answered (reset: object, none)
module.exports = function register(router, context) {
  const demo = context.data.get('plans');
  let state;
  const reset = () => {
    state = { shape: 'object', headers: 'none' };
  };
  reset();
  router.onReset(reset);

  router.get('/api/plans', (req, res) => {
    // The payments module may stand in its own catalogue.
    const other = context.paymentsCatalogue ? context.paymentsCatalogue() : null;
    if (other) return sendJson(res, 200, other);
    const plans = structuredClone(demo.plans);
    const body = state.shape === 'list' ? plans : { plans, ...demo.body };
    const headers = state.headers === 'once' ? demo.headers : state.headers === 'twice' ? demo.repeated_headers : {};
    return sendJson(res, 200, body, headers);
  });

  router.control('POST', 'plans', (req, res) => {
    const body = req.body.json || {};
    if (body.shape !== undefined && !['object', 'list'].includes(body.shape)) {
      return sendJson(res, 400, { message: '"shape" must be "object" or "list"', error_code: 'bad_control' });
    }
    if (body.headers !== undefined && !['none', 'once', 'twice'].includes(body.headers)) {
      return sendJson(res, 400, { message: '"headers" must be "none", "once" or "twice"', error_code: 'bad_control' });
    }
    if (body.shape) state.shape = body.shape;
    if (body.headers) state.headers = body.headers;
    return { ok: true, shape: state.shape, headers: state.headers };
  });
};
