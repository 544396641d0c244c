'use strict';

const { sendJson } = require('../lib/base');

// The push channels: each user's broker settings, the presence report, the
// push-token calls and the notification interactions. The request log keeps
// every body.
//
//   GET    /api/users/me/mqtt-config (token) -> the user's broker settings
//          (data/push.json "mqtt_config", "enabled" false until a test or the
//          demo run points them at a broker with the control below)
//   POST   /api/users/me/mqtt-presence (token) {"push_token"?, "platform"} -> {"ok": true}
//   PUT    /api/users/me/push-token (token) {"token", "platform", "timezone", "device_id"?} -> {"ok": true}
//   POST   /api/users/me/push-token/detach (token) {"token", "device_id"?} -> {"ok": true},
//          or 503 while switched to fail
//   DELETE /api/users/me/push-token (token) {"token"} -> {"ok": true}
//   PUT    /api/push-installs {"token", "device_id", "platform", "timezone"} -> {"ok": true}
//   POST   /api/notifications/interactions {"delivery_id", "type"} -> {"ok": true}
//   POST   /v10/orvanta/update_notification_token.php (form "notification_token",
//          "user_tag") -> {"status": "success"} (or "error" while switched)
//
//   POST /__sandbox/push/mqtt-config {"user_id"?, ...} -> merges the keys given
//        (any JSON value, so a test can send "enabled": "true" as text) into
//        the user's settings (default: the demo user); null removes a key
//   POST /__sandbox/push/switches {"detach_fails"?, "legacy_answer"?: "success" | "error"}
//   POST /__sandbox/push/relay {"port"} -> the WebSocket relay at "/mqtt" (subprotocol
//        "mqtt") forwards to the broker's TCP port on 127.0.0.1
//   GET  /__sandbox/push -> {"configs", "switches", "relay_port"}
module.exports = function register(router, context) {
  const demo = context.data.get('push');
  const demoUser = context.data.get('auth').user.id;
  // Shared with the relay (sockets/mqtt_relay.js).
  context.push = context.push || { relayPort: null };
  let configs;
  let switches;
  const reset = () => {
    configs = new Map();
    switches = { detach_fails: false, legacy_answer: 'success' };
    context.push.relayPort = null;
  };
  reset();
  router.onReset(reset);

  const signedIn = (req, res) => context.auth.userOrRefuse(req, res);
  const configOf = (userId) => {
    if (!configs.has(userId)) configs.set(userId, structuredClone(demo.mqtt_config));
    return configs.get(userId);
  };
  const ok = () => ({ ok: true });

  router.get('/api/users/me/mqtt-config', (req, res) => {
    const userId = signedIn(req, res);
    return userId ? configOf(userId) : undefined;
  });
  router.post('/api/users/me/mqtt-presence', (req, res) => (signedIn(req, res) ? ok() : undefined));
  router.put('/api/users/me/push-token', (req, res) => (signedIn(req, res) ? ok() : undefined));
  router.delete('/api/users/me/push-token', (req, res) => (signedIn(req, res) ? ok() : undefined));
  router.post('/api/users/me/push-token/detach', (req, res) => {
    if (!signedIn(req, res)) return undefined;
    if (switches.detach_fails) return sendJson(res, 503, { message: 'detach unavailable', error_code: 'UNAVAILABLE' });
    return ok();
  });
  router.put('/api/push-installs', ok);
  router.post('/api/notifications/interactions', ok);
  router.post('/v10/orvanta/update_notification_token.php', () => ({ status: switches.legacy_answer }));

  router.control('POST', 'push/mqtt-config', (req) => {
    const body = req.body.json || {};
    const config = configOf(body.user_id || demoUser);
    for (const [key, value] of Object.entries(body)) {
      if (key === 'user_id') continue;
      if (value === null) delete config[key];
      else config[key] = value;
    }
    return config;
  });
  router.control('POST', 'push/switches', (req) => {
    const body = req.body.json || {};
    if (typeof body.detach_fails === 'boolean') switches.detach_fails = body.detach_fails;
    if (typeof body.legacy_answer === 'string') switches.legacy_answer = body.legacy_answer;
    return switches;
  });
  router.control('POST', 'push/relay', (req) => {
    const port = Number((req.body.json || {}).port);
    context.push.relayPort = Number.isInteger(port) && port > 0 ? port : null;
    return { relay_port: context.push.relayPort };
  });
  router.control('GET', 'push', () => ({
    configs: Object.fromEntries(configs),
    switches,
    relay_port: context.push.relayPort,
  }));
};
