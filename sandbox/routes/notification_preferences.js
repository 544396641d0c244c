'use strict';

const { sendJson } = require('../lib/base');

// Each user's notification preferences (data/notification_preferences.json
// "defaults" until changed). Both calls need a valid access token.
//
//   GET /api/users/me/notification-preferences -> {"pushEnabled",
//       "quietHoursStart", "quietHoursEnd", "timezone", "language",
//       "categories"}
//   PUT /api/users/me/notification-preferences {"pushEnabled", "categories",
//       "quietHoursStart", "quietHoursEnd", "timezone", "language"} -> the
//       stored preferences; a body that is not an object answers 422
//
//   GET /__sandbox/notification-preferences -> every user's preferences
module.exports = function register(router, context) {
  const demo = context.data.get('notification_preferences');
  let preferences;
  const reset = () => {
    preferences = new Map();
  };
  reset();
  router.onReset(reset);

  const signedIn = (req, res) => context.auth.userOrRefuse(req, res);
  const preferencesOf = (userId) => {
    if (!preferences.has(userId)) preferences.set(userId, structuredClone(demo.defaults));
    return preferences.get(userId);
  };

  router.get('/api/users/me/notification-preferences', (req, res) => {
    const userId = signedIn(req, res);
    return userId ? preferencesOf(userId) : undefined;
  });

  router.put('/api/users/me/notification-preferences', (req, res) => {
    const userId = signedIn(req, res);
    if (!userId) return undefined;
    const body = req.body.json;
    if (!body || typeof body !== 'object' || Array.isArray(body)) {
      return sendJson(res, 422, { message: 'بدنهٔ درخواست نامعتبر است', error_code: 'invalid_body' });
    }
    const current = preferencesOf(userId);
    for (const key of ['pushEnabled', 'categories', 'quietHoursStart', 'quietHoursEnd', 'timezone', 'language']) {
      if (Object.prototype.hasOwnProperty.call(body, key)) current[key] = body[key];
    }
    return current;
  });

  router.control('GET', 'notification-preferences', () => Object.fromEntries(preferences));
};
