'use strict';

const crypto = require('crypto');

const LOG_TEXT_LIMIT = 64 * 1024;

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

function headerParam(value, name) {
  const found = new RegExp(`${name}="?([^";]+)"?`, 'i').exec(value || '');
  return found ? found[1] : null;
}

// Splits a multipart/form-data body into its parts.
function parseMultipart(buffer, boundary) {
  const parts = [];
  const delimiter = Buffer.from(`--${boundary}`);
  let start = buffer.indexOf(delimiter);
  while (start !== -1) {
    start += delimiter.length;
    if (buffer.slice(start, start + 2).toString() === '--') break;
    start += 2; // CRLF after the delimiter
    const next = buffer.indexOf(delimiter, start);
    if (next === -1) break;
    const part = buffer.slice(start, next - 2); // CRLF before the next delimiter
    const split = part.indexOf('\r\n\r\n');
    const head = split === -1 ? '' : part.slice(0, split).toString('utf8');
    const data = split === -1 ? Buffer.alloc(0) : part.slice(split + 4);
    const headers = {};
    for (const line of head.split('\r\n')) {
      const colon = line.indexOf(':');
      if (colon > 0) headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
    }
    const disposition = headers['content-disposition'] || '';
    parts.push({
      name: headerParam(disposition, 'name'),
      filename: headerParam(disposition, 'filename'),
      content_type: headers['content-type'] || null,
      data,
    });
    start = next;
  }
  return parts;
}

// Decodes a request body by its content type. The result keeps the raw bytes
// for handlers and a log-friendly summary.
function decodeBody(buffer, contentType) {
  const type = (contentType || '').toLowerCase();
  const decoded = { raw: buffer, size: buffer.length, text: null, json: undefined, form: null, multipart: null };
  if (buffer.length === 0) return decoded;
  if (type.startsWith('multipart/form-data')) {
    const boundary = headerParam(contentType, 'boundary');
    decoded.multipart = boundary ? parseMultipart(buffer, boundary) : [];
    return decoded;
  }
  decoded.text = buffer.toString('utf8');
  if (type.includes('json') || /^\s*[[{"]/.test(decoded.text)) {
    try {
      decoded.json = JSON.parse(decoded.text);
    } catch (_) {
      decoded.json = undefined;
    }
  }
  if (type.startsWith('application/x-www-form-urlencoded')) {
    decoded.form = Object.fromEntries(new URLSearchParams(decoded.text));
  }
  return decoded;
}

function sha256(buffer) {
  return crypto.createHash('sha256').update(buffer).digest('hex');
}

// What the request log keeps of a body.
function bodySummary(decoded) {
  if (decoded.size === 0) return null;
  if (decoded.multipart) {
    return {
      multipart: decoded.multipart.map((part) => ({
        name: part.name,
        filename: part.filename,
        content_type: part.content_type,
        size: part.data.length,
        sha256: sha256(part.data),
        text: part.filename ? null : part.data.toString('utf8'),
      })),
    };
  }
  const summary = { size: decoded.size, sha256: sha256(decoded.raw) };
  summary.text = decoded.text.length > LOG_TEXT_LIMIT ? decoded.text.slice(0, LOG_TEXT_LIMIT) : decoded.text;
  if (decoded.json !== undefined) summary.json = decoded.json;
  if (decoded.form) summary.form = decoded.form;
  return summary;
}

module.exports = { readBody, decodeBody, bodySummary, sha256 };
