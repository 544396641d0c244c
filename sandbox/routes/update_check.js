'use strict';

const { sendJson } = require('../lib/base');
const { sign } = require('./domain_manifest');

// The update check (data/update_check.json):
//
//   GET /api/app/update-check?platform=macos&version=<v>&build=<b>
//       -> {"platform", "status", "store_url", "current", "latest",
//       "min_required", "release_notes"}, where "current" is the version and
//       build the request names. By default the status is "ok" and the
//       latest version is the current one.
//
// Signed, the answer is {"update_manifest": {"v": 1, "platform", "issuedAt":
// now, "expiresAt": now + manifest_ttl_s, "update": <the object above>},
// "update_signature"}: an Ed25519 signature, with the sandbox's test key
// (sandbox/keys/), over the canonical JSON of "update_manifest", as for the
// domain manifest.
//
//   POST /__sandbox/update-check {"mode": "ok" | "optional" | "required",
//        "signed"?: false, "update"?: {...}, "manifest"?: {...},
//        "issued_at_offset_s"?: 0, "tamper"?: false}
//        "optional": a newer latest version (the next minor version, build + 1);
//        "required": the same, and it is also the minimum. "update" and
//        "manifest" keys replace those of the update object and of the
//        signed manifest (a null value removes the key); "tamper" changes the
//        manifest after signing, so the signature no longer holds. Every
//        POST starts from the defaults; /__sandbox/reset goes back to them.
//   GET  /__sandbox/update-check -> the settings in force
module.exports = function register(router, { data }) {
  const demo = data.get('update_check');
  const MODES = ['ok', 'optional', 'required'];
  let settings;
  const defaults = () => ({ mode: demo.default_mode, signed: false, update: {}, manifest: {}, issued_at_offset_s: 0, tamper: false });
  const reset = () => {
    settings = defaults();
  };
  reset();
  router.onReset(reset);

  const merge = (target, changes) => {
    for (const [key, value] of Object.entries(changes || {})) {
      if (value === null) delete target[key];
      else target[key] = value;
    }
    return target;
  };

  // The next minor version and build after the current ones.
  const newer = (current) => {
    const found = /^[vV]?(\d+)(?:\.(\d+))?(?:\.(\d+))?/.exec(String(current.version || '').trim());
    if (!found) return { ...demo.newer_if_unparsable };
    const build = Number.isInteger(current.build) ? current.build + 1 : demo.newer_if_unparsable.build;
    return { version: `${found[1]}.${Number(found[2] || 0) + 1}.0`, build };
  };

  router.get('/api/app/update-check', (req) => {
    const platform = req.query.platform || 'macos';
    const current = { version: req.query.version !== undefined ? req.query.version : demo.unknown_version.version };
    const build = req.query.build;
    if (build !== undefined && build !== '') current.build = /^\d+$/.test(build) ? Number(build) : build;
    const update = {
      platform,
      status: settings.mode === 'required' ? 'required' : 'ok',
      store_url: demo.store_url,
      current,
      latest: settings.mode === 'ok' ? { ...current } : newer(current),
      min_required: settings.mode === 'required' ? newer(current) : { ...demo.min_required },
      release_notes: demo.release_notes,
    };
    merge(update, settings.update);
    if (!settings.signed) return update;
    const now = Date.now() + settings.issued_at_offset_s * 1000;
    const manifest = merge(
      {
        v: 1,
        platform,
        issuedAt: new Date(now).toISOString(),
        expiresAt: new Date(Date.now() + demo.manifest_ttl_s * 1000).toISOString(),
        update,
      },
      settings.manifest,
    );
    const signature = sign(manifest);
    if (settings.tamper) manifest.update = { ...manifest.update, store_url: 'https://dl.orvanta.test/tampered' };
    return { update_manifest: manifest, update_signature: signature };
  });

  router.control('POST', 'update-check', (req, res) => {
    const body = req.body.json || {};
    const next = defaults();
    if (body.mode !== undefined) {
      if (!MODES.includes(body.mode)) {
        return sendJson(res, 400, { message: `"mode" must be one of ${MODES.join(', ')}`, error_code: 'bad_control' });
      }
      next.mode = body.mode;
    }
    next.signed = body.signed === true;
    next.tamper = body.tamper === true;
    if (Number.isFinite(body.issued_at_offset_s)) next.issued_at_offset_s = body.issued_at_offset_s;
    if (body.update && typeof body.update === 'object') next.update = body.update;
    if (body.manifest && typeof body.manifest === 'object') next.manifest = body.manifest;
    settings = next;
    return { ok: true, settings };
  });

  router.control('GET', 'update-check', () => settings);
};
