'use strict';

const { sendJson } = require('../lib/base');
const { withDates } = require('../lib/data');

// The demo user's subscription (data/subscription.json), with a valid access
// token only (401 "AUTH_REQUIRED" / "ACCESS_TOKEN_EXPIRED"):
//
//   GET /api/subscription -> the current state's object: top-level "status",
//       "is_active", "startsAt", "expiresAt", "plan" (with "maxProfiles",
//       "maxDownloads", "maxConcurrentStreams", "durationDays"), "quota"
//
// The states are "active" (the default), "expired" and "free" (no plan).
//
//   POST /__sandbox/subscription {"state": "free"} -> picks the state
//   GET  /__sandbox/subscription                   -> {"state", "states"}
//
// For the other route modules: context.subscription.current() and
// .isActive().
module.exports = function register(router, context) {
  const demo = context.data.get('subscription');
  let current;
  const reset = () => {
    current = demo.default;
  };
  reset();
  router.onReset(reset);

  context.subscription = {
    current: () => withDates(demo.states[current]),
    isActive: () => demo.states[current].is_active === true,
  };

  router.get('/api/subscription', (req, res) => {
    const who = context.auth.check(req);
    if (!who.userId) return sendJson(res, who.status, { message: who.message, error_code: who.error_code });
    return context.subscription.current();
  });

  router.control('POST', 'subscription', (req, res) => {
    const wanted = req.body.json && req.body.json.state;
    if (!Object.prototype.hasOwnProperty.call(demo.states, wanted)) {
      return sendJson(res, 400, { message: `"state" must be one of ${Object.keys(demo.states).join(', ')}`, error_code: 'bad_control' });
    }
    current = wanted;
    return { ok: true, state: current };
  });

  router.control('GET', 'subscription', () => ({ state: current, states: Object.keys(demo.states) }));
};
