'use strict';

const { sendJson } = require('../lib/base');

// Usage events and purchase intents. No sign-in needed (the app sends its
// start event before anyone signs in); the request log keeps every body.
//
//   POST /api/analytics/events {"event_type", "platform", "profile_id"?, ...}
//        -> {"ok": true}; a body without a text "event_type" answers 422
//        "INVALID_REQUEST"
//   POST /api/purchase-intents/view {"source", "platform", "token"?,
//        "device_id"?} -> {"ok": true, "id"}; a body without a text "source"
//        answers 422
//
//   GET /__sandbox/analytics -> {"events": [...], "purchase_intents": [...]},
//       the bodies accepted since the last reset, in order
module.exports = function register(router) {
  let state;
  const reset = () => {
    state = { events: [], intents: [] };
  };
  reset();
  router.onReset(reset);

  const objectBody = (req) => {
    const body = req.body.json;
    return body && typeof body === 'object' && !Array.isArray(body) ? body : null;
  };
  const invalid = (res, what) => sendJson(res, 422, { message: `${what} is missing`, error_code: 'INVALID_REQUEST' });

  router.post('/api/analytics/events', (req, res) => {
    const body = objectBody(req);
    if (!body || typeof body.event_type !== 'string' || !body.event_type) return invalid(res, '"event_type"');
    state.events.push(body);
    return { ok: true };
  });

  router.post('/api/purchase-intents/view', (req, res) => {
    const body = objectBody(req);
    if (!body || typeof body.source !== 'string' || !body.source) return invalid(res, '"source"');
    state.intents.push(body);
    return { ok: true, id: `pi_${state.intents.length}` };
  });

  router.control('GET', 'analytics', () => ({ events: state.events, purchase_intents: state.intents }));
};
