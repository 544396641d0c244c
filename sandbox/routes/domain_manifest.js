'use strict';

// The signed list of the domains the API runs on. It is signed with the
// sandbox's own Ed25519 key (sandbox/keys/), a key for tests only; the
// matching public key is tests/fixtures/domain_manifest/test_public_key.pem.
// The signature covers the canonical JSON of "manifest": object keys in
// UTF-16 code-unit order at every depth, no whitespace, JSON string escapes.

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const { sendJson } = require('../lib/base');

const KEY_FILE = path.join(__dirname, '..', 'keys', 'domain_manifest_test_key.pem');
let signingKey = null;

function canonicalJson(value) {
  if (Array.isArray(value)) return `[${value.map(canonicalJson).join(',')}]`;
  if (value !== null && typeof value === 'object') {
    // The default sort compares UTF-16 code units.
    const keys = Object.keys(value).sort();
    return `{${keys.map((key) => `${JSON.stringify(key)}:${canonicalJson(value[key])}`).join(',')}}`;
  }
  return JSON.stringify(value);
}

function sign(manifest) {
  if (!signingKey) signingKey = crypto.createPrivateKey(fs.readFileSync(KEY_FILE));
  return crypto.sign(null, Buffer.from(canonicalJson(manifest), 'utf8'), signingKey).toString('base64');
}

const HOUR_MS = 3600 * 1000;

// The list names the bases the sandbox serves, and only those, so a client
// that fails over to a listed base reaches the sandbox again. A client keeps
// no port of a listed "baseUrl" (an HTTPS base on port 443), and the bases
// listen on ports of their own: by default the list names none of them.
//
//   POST /__sandbox/domain-manifest {"domains": [...]}
//        the list signed from now on, as given (for tests of the client's
//        checks); /__sandbox/reset goes back to the default.
module.exports = function register(router, { data }) {
  let domains;
  const reset = () => {
    domains = [];
  };
  reset();
  router.onReset(reset);
  router.control('POST', 'domain-manifest', (req, res) => {
    const given = (req.body.json || {}).domains;
    if (!Array.isArray(given)) {
      return sendJson(res, 400, { message: '"domains" must be a list', error_code: 'bad_control' });
    }
    domains = given;
    return { domains };
  });

  // Valid for a week from an hour ago.
  router.get('/api/public/domain-manifest', () => {
    const manifest = { ...data.get('domain_manifest').manifest, domains };
    const now = Date.now();
    manifest.issuedAt = new Date(now - HOUR_MS).toISOString();
    manifest.expiresAt = new Date(now + 7 * 24 * HOUR_MS).toISOString();
    return { manifest, signature: sign(manifest) };
  });
};

module.exports.canonicalJson = canonicalJson;
module.exports.sign = sign;
