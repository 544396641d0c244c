'use strict';

const { sendJson } = require('../lib/base');

// The advertising relays and the premium-with-ads flag
// (data/video_ads.json):
//
//   GET /api/video-ads/relay-config?platform=macos
//       -> {"data": {"platform", "relays", ..., "allow_premium_with_ads"}}
//       The flag takes one of the forms of "flag_forms": the text "Yes" (the
//       default), the number 1, the boolean true, or no key at all.
//
//   POST /__sandbox/video-ads {"form"?: "text" | "number" | "boolean" |
//        "missing", "envelope"?: true, "fail"?: {"status", "message"?}}
//        "envelope": false answers the config itself instead of {"data": ...};
//        "fail" answers every request with that status until the next POST.
//        Every POST starts from the defaults; /__sandbox/reset goes back to
//        them.
//   GET  /__sandbox/video-ads -> the settings in force
module.exports = function register(router, { data }) {
  const demo = data.get('video_ads');
  const FORMS = Object.keys(demo.flag_forms);
  let settings;
  const defaults = () => ({ form: demo.default_form, envelope: true, fail: null });
  const reset = () => {
    settings = defaults();
  };
  reset();
  router.onReset(reset);

  router.get('/api/video-ads/relay-config', (req, res) => {
    if (settings.fail) {
      return sendJson(res, settings.fail.status, {
        message: settings.fail.message || 'relay config unavailable',
        error_code: 'relay_config_failed',
      });
    }
    const config = { platform: req.query.platform || null, ...demo.relay_config };
    if (settings.form !== 'missing') config.allow_premium_with_ads = demo.flag_forms[settings.form];
    return settings.envelope ? { data: config } : config;
  });

  router.control('POST', 'video-ads', (req, res) => {
    const body = req.body.json || {};
    const next = defaults();
    if (body.form !== undefined) {
      if (!FORMS.includes(body.form)) {
        return sendJson(res, 400, { message: `"form" must be one of ${FORMS.join(', ')}`, error_code: 'bad_control' });
      }
      next.form = body.form;
    }
    if (body.envelope === false) next.envelope = false;
    if (body.fail && typeof body.fail === 'object') {
      const status = Number(body.fail.status);
      if (!Number.isInteger(status) || status < 400 || status > 599) {
        return sendJson(res, 400, { message: '"fail.status" must be 400..599', error_code: 'bad_control' });
      }
      next.fail = { status, message: body.fail.message };
    }
    settings = next;
    return { ok: true, settings };
  });

  router.control('GET', 'video-ads', () => settings);
};
