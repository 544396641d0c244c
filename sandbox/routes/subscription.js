'use strict';

const { sendJson } = require('../lib/base');
const { withDates } = require('../lib/data');

// The demo user's subscription (data/subscription.json), with a valid access
// token only (401 "AUTH_REQUIRED" / "ACCESS_TOKEN_EXPIRED"):
//
//   GET /api/subscription -> the current state's object: top-level "status",
//       "is_active", "startsAt", "expiresAt", "plan" (with "maxProfiles",
//       "maxDownloads", "maxConcurrentStreams", "durationDays"), "quota"
//       (its AI counters are the user's own, as the AI module keeps them)
//
// The states are "active" (the default), "expired" and "free" (no plan).
//
//   POST /__sandbox/subscription {"state": "free", "maxProfiles"?: 5}
//        -> picks the state; "maxProfiles" (a positive whole number) stands
//           in for the plan's own limit until the next reset
//   GET  /__sandbox/subscription                   -> {"state", "states"}
//
// For the other route modules: context.subscription.current(),
// .isActive() and .setOverlay(fields) (fields laid over the state until the
// next reset, as a paid plan does); context.subscriptionExtras(), when a
// module sets it, adds keys ("renewal_offer", "capabilities").
module.exports = function register(router, context) {
  const demo = context.data.get('subscription');
  let current;
  let maxProfiles = null;
  let overlay = {};
  const reset = () => {
    current = demo.default;
    maxProfiles = null;
    overlay = {};
  };
  reset();
  router.onReset(reset);

  context.subscription = {
    current: () => {
      const state = { ...withDates(demo.states[current]), ...overlay };
      if (context.subscriptionExtras) Object.assign(state, context.subscriptionExtras());
      if (maxProfiles === null || !state.plan) return state;
      return { ...state, plan: { ...state.plan, maxProfiles } };
    },
    isActive: () => ({ ...demo.states[current], ...overlay }).is_active === true,
    setOverlay: (fields) => {
      overlay = { ...overlay, ...fields };
    },
  };

  router.get('/api/subscription', (req, res) => {
    const who = context.auth.check(req);
    if (!who.userId) return sendJson(res, who.status, { message: who.message, error_code: who.error_code });
    const state = context.subscription.current();
    if (!state.quota || !context.ai) return state;
    return { ...state, quota: { ...state.quota, ...context.ai.quotaFor(who.userId) } };
  });

  router.control('POST', 'subscription', (req, res) => {
    const wanted = req.body.json && req.body.json.state;
    if (!Object.prototype.hasOwnProperty.call(demo.states, wanted)) {
      return sendJson(res, 400, { message: `"state" must be one of ${Object.keys(demo.states).join(', ')}`, error_code: 'bad_control' });
    }
    const limit = req.body.json.maxProfiles;
    if (limit !== undefined && !(Number.isInteger(limit) && limit > 0)) {
      return sendJson(res, 400, { message: '"maxProfiles" must be a positive whole number', error_code: 'bad_control' });
    }
    current = wanted;
    maxProfiles = limit === undefined ? null : limit;
    return { ok: true, state: current, maxProfiles };
  });

  router.control('GET', 'subscription', () => ({ state: current, states: Object.keys(demo.states) }));
};
