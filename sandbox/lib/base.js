'use strict';

const { readBody, decodeBody, bodySummary } = require('./body');

const CONTROL_PREFIX = '/__sandbox/';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const MIB = 1024 * 1024;
// One block of filler, shared by every long answer, so that a 50 MB body
// never sits in memory as a whole.
const FILLER = Buffer.alloc(64 * 1024, 'a');

const ANSWER_KINDS = ['oversize', 'trickle', 'invalid_json', 'html', 'json_as_text'];

const hasHeader = (headers, name) => Object.keys(headers).some((h) => h.toLowerCase() === name);

// Writes a chunk and waits until the socket takes more, or the client goes.
function writeWhenReady(res, chunk) {
  if (res.destroyed) return Promise.resolve(false);
  if (res.write(chunk)) return Promise.resolve(true);
  return new Promise((resolve) => {
    const done = (ok) => {
      res.off('drain', onDrain);
      res.off('close', onClose);
      resolve(ok);
    };
    const onDrain = () => done(true);
    const onClose = () => done(false);
    res.on('drain', onDrain);
    res.on('close', onClose);
  });
}

function sendJson(res, status, value, headers = {}) {
  if (res.writableEnded || res.destroyed) return;
  const body = Buffer.from(JSON.stringify(value));
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': body.length, ...headers });
  res.end(body);
}

// One server base: its own identity, request log and scripted answers. A
// base listens on a plain HTTP port and, when TLS files are given, on an
// HTTPS port too; both share this state.
class Base {
  constructor(name, router, data) {
    this.name = name;
    this.router = router;
    this.data = data;
    this.log = [];
    this.answers = [];
    this.urls = {};
  }

  reset() {
    this.log = [];
    this.answers = [];
    for (const hook of this.router.resetHooks) hook(this);
  }

  // Scripted answers ({"path", "method"?, "times"?, ...}) are played by
  // play() below. Besides a plain status and body they come in these kinds
  // ("kind"), for tests of how a client copes with hostile answers:
  //   "oversize"     a valid JSON object of "size" bytes (default 50 MiB),
  //                  streamed; with "chunked": true it has no Content-Length
  //   "trickle"      a JSON body that never ends: "chunk_bytes" (default
  //                  16384) every "interval_ms" (default 50) until the client
  //                  closes the connection
  //   "invalid_json" "body" (default a cut-off JSON text) as application/json
  //   "html"         "body" (default a maintenance page) as text/html
  //   "json_as_text" "json" (default {"ok": true}) as text/plain
  // Each takes "status" (default 200) and "headers" like any other answer.
  //
  // An answer without "times" replaces the earlier answers for its method and
  // path; answers with "times" stack on top of them and are used first, the
  // newest first, until they are spent.
  addAnswer(answer) {
    if (!answer || typeof answer.path !== 'string' || !answer.path.startsWith('/')) {
      throw new Error('an answer needs a "path" starting with "/"');
    }
    if (answer.kind !== undefined && !ANSWER_KINDS.includes(answer.kind)) {
      throw new Error(`"kind" must be one of ${ANSWER_KINDS.join(', ')}`);
    }
    const method = answer.method ? String(answer.method).toUpperCase() : null;
    const entry = { ...answer, method, used: 0 };
    if (typeof entry.times !== 'number') {
      this.answers = this.answers.filter((a) => !(a.path === entry.path && a.method === entry.method));
    }
    this.answers.push(entry);
  }

  findAnswer(method, path) {
    for (let i = this.answers.length - 1; i >= 0; --i) {
      const answer = this.answers[i];
      if (answer.method && answer.method !== method) continue;
      const matches = answer.path.endsWith('*')
        ? path.startsWith(answer.path.slice(0, -1))
        : answer.path === path;
      if (!matches) continue;
      if (typeof answer.times === 'number' && answer.used >= answer.times) continue;
      answer.used += 1;
      return answer;
    }
    return null;
  }

  async handle(req, res, scheme) {
    const url = new URL(req.url, 'http://sandbox.invalid');
    const path = url.pathname;
    const query = Object.fromEntries(url.searchParams);
    res.setHeader('X-Sandbox-Base', this.name);
    try {
      const body = decodeBody(await readBody(req), req.headers['content-type']);
      if (path.startsWith(CONTROL_PREFIX)) {
        return await this.control(req, res, path.slice(CONTROL_PREFIX.length), query, body, scheme);
      }
      const entry = this.record(req, path, query, body, scheme);
      const answer = this.findAnswer(req.method, path);
      if (answer) return await this.play(req, res, answer, entry);
      const route = this.router.match(req.method, path);
      if (!route) {
        return sendJson(res, 404, { message: 'Not found', error_code: 'not_found' });
      }
      const request = { method: req.method, path, query, params: route.params, headers: req.headers, body, base: this, scheme };
      const result = await route.handler(request, res);
      if (result !== undefined && !res.writableEnded) sendJson(res, 200, result);
    } catch (error) {
      sendJson(res, 500, { message: String(error && error.message ? error.message : error), error_code: 'sandbox_error' });
    }
  }

  record(req, path, query, body, scheme) {
    const entry = {
      time: new Date().toISOString(),
      scheme,
      method: req.method,
      path,
      // The request target as it came, before dot segments were resolved.
      target: req.url,
      query,
      headers: req.headers,
      body: bodySummary(body),
    };
    this.log.push(entry);
    return entry;
  }

  // Plays a scripted answer: an optional delay, then a dropped connection,
  // a chunked body or a whole one. A client that goes away before the whole
  // answer was sent marks its log entry "aborted".
  async play(req, res, answer, entry = null) {
    let clientGone = false;
    res.on('close', () => {
      clientGone = !res.writableEnded;
      if (clientGone && entry && !answer.drop && !answer.drop_after_chunks) entry.aborted = true;
    });
    if (answer.delay_ms) await sleep(answer.delay_ms);
    if (clientGone) return;
    if (answer.drop) {
      req.socket.destroy();
      return;
    }
    const status = answer.status || 200;
    const headers = { ...(answer.headers || {}) };
    if (Array.isArray(answer.chunks)) {
      if (!Object.keys(headers).some((h) => h.toLowerCase() === 'content-type')) {
        headers['Content-Type'] = 'text/event-stream; charset=utf-8';
      }
      req.socket.setNoDelay(true);
      res.writeHead(status, headers);
      res.flushHeaders();
      for (const chunk of answer.chunks) {
        if (answer.chunk_delay_ms) await sleep(answer.chunk_delay_ms);
        if (clientGone) return;
        res.write(typeof chunk === 'string' ? chunk : JSON.stringify(chunk));
      }
      if (answer.drop_after_chunks) {
        if (answer.chunk_delay_ms) await sleep(answer.chunk_delay_ms);
        req.socket.destroy();
        return;
      }
      res.end();
      return;
    }
    if (answer.kind) return this.playKind(req, res, answer, status, headers, () => clientGone);
    if (answer.json !== undefined) return sendJson(res, status, answer.json, headers);
    const body = Buffer.from(answer.body !== undefined ? String(answer.body) : '');
    if (!Object.keys(headers).some((h) => h.toLowerCase() === 'content-type')) {
      headers['Content-Type'] = 'text/plain; charset=utf-8';
    }
    res.writeHead(status, { ...headers, 'Content-Length': body.length });
    res.end(body);
  }

  async playKind(req, res, answer, status, headers, clientGone) {
    const withType = (type) => (hasHeader(headers, 'content-type') ? headers : { ...headers, 'Content-Type': type });
    const whole = (type, text) => {
      const body = Buffer.from(text);
      res.writeHead(status, { ...withType(type), 'Content-Length': body.length });
      res.end(body);
    };
    switch (answer.kind) {
      case 'invalid_json':
        return whole('application/json; charset=utf-8', answer.body !== undefined ? String(answer.body) : '{"data": [1, 2,');
      case 'html':
        return whole(
          'text/html; charset=utf-8',
          answer.body !== undefined
            ? String(answer.body)
            : '<!doctype html><html><head><title>Maintenance</title></head><body><h1>Back soon</h1></body></html>',
        );
      case 'json_as_text':
        return whole('text/plain; charset=utf-8', JSON.stringify(answer.json !== undefined ? answer.json : { ok: true }));
      case 'oversize': {
        const size = Number.isFinite(answer.size) ? Math.max(16, Math.floor(answer.size)) : 50 * MIB;
        const head = Buffer.from('{"padding":"');
        const tail = Buffer.from('"}');
        const out = withType('application/json; charset=utf-8');
        res.writeHead(status, answer.chunked ? out : { ...out, 'Content-Length': size });
        if (!(await writeWhenReady(res, head))) return;
        let left = size - head.length - tail.length;
        while (left > 0) {
          if (clientGone()) return;
          const chunk = left >= FILLER.length ? FILLER : FILLER.subarray(0, left);
          left -= chunk.length;
          if (!(await writeWhenReady(res, chunk))) return;
        }
        res.end(tail);
        return;
      }
      case 'trickle': {
        const chunkBytes = Number.isFinite(answer.chunk_bytes) ? Math.max(1, Math.floor(answer.chunk_bytes)) : 16 * 1024;
        const interval = Number.isFinite(answer.interval_ms) ? Math.max(1, answer.interval_ms) : 50;
        req.socket.setNoDelay(true);
        res.writeHead(status, withType('application/json; charset=utf-8'));
        res.flushHeaders();
        if (!(await writeWhenReady(res, '{"padding":"'))) return;
        for (;;) {
          await sleep(interval);
          if (clientGone() || res.destroyed) return;
          let left = chunkBytes;
          while (left > 0) {
            const chunk = left >= FILLER.length ? FILLER : FILLER.subarray(0, left);
            left -= chunk.length;
            if (!(await writeWhenReady(res, chunk))) return;
          }
        }
      }
      default:
        return sendJson(res, 400, { message: `unknown answer kind ${answer.kind}`, error_code: 'bad_answer' });
    }
  }

  // The test-only control surface. It is never logged.
  async control(req, res, action, query, body, scheme) {
    const method = req.method;
    if (action === 'info' && method === 'GET') {
      return sendJson(res, 200, { base: this.name, urls: this.urls });
    }
    if (action === 'log' && method === 'GET') {
      const requests = query.path ? this.log.filter((entry) => entry.path === query.path) : this.log;
      return sendJson(res, 200, { base: this.name, requests });
    }
    if (action === 'log' && method === 'DELETE') {
      this.log = [];
      return sendJson(res, 200, { ok: true });
    }
    if (action === 'answers' && method === 'GET') {
      return sendJson(res, 200, { base: this.name, answers: this.answers });
    }
    if (action === 'answers' && method === 'POST') {
      const value = body.json;
      const list = Array.isArray(value) ? value : value && Array.isArray(value.answers) ? value.answers : [value];
      try {
        list.forEach((answer) => this.addAnswer(answer));
      } catch (error) {
        return sendJson(res, 400, { message: error.message, error_code: 'bad_answer' });
      }
      return sendJson(res, 200, { ok: true, count: this.answers.length });
    }
    if (action === 'answers' && method === 'DELETE') {
      this.answers = [];
      return sendJson(res, 200, { ok: true });
    }
    if (action === 'reset' && method === 'POST') {
      this.reset();
      return sendJson(res, 200, { ok: true });
    }
    if (action === 'echo') {
      // A request target that answers with what it received, for tests of
      // the client itself.
      this.record(req, `${CONTROL_PREFIX}echo`, query, body, scheme);
      const entry = this.log[this.log.length - 1];
      return sendJson(res, 200, { base: this.name, method, query, headers: req.headers, body: entry.body });
    }
    const handler = this.router.controls.get(`${method} ${action}`);
    if (handler) {
      const request = { method, path: `${CONTROL_PREFIX}${action}`, query, headers: req.headers, body, base: this, scheme };
      const result = await handler(request, res);
      if (result !== undefined && !res.writableEnded) sendJson(res, 200, result);
      return;
    }
    return sendJson(res, 404, { message: `unknown control action ${method} ${action}`, error_code: 'not_found' });
  }
}

module.exports = { Base, sendJson, sleep, writeWhenReady };
