'use strict';

const { sleep, writeWhenReady } = require('../lib/base');

// Files for the download engine, made on the fly from a fixed pattern (byte i
// is (i mod 251) xor (floor(i / 251) mod 256)), so any size and any range can
// be served and checked without a file on disk:
//
//   GET|HEAD /downloads/files/:name   a file of "size" bytes (default 3 MiB) with
//                                     Range support: "bytes=S-" or "bytes=S-E"
//                                     gives 206 with "Content-Range", a start at
//                                     or past the end 416; HEAD has "Content-Length"
//   GET /downloads/playlist.m3u8      a small HLS playlist
//
// Query switches on the file:
//   size=N          the file's length
//   rate=N          send about N bytes a second (in 20 slices a second), so
//                   transfers overlap and timers can be watched
//   ignore_range=1  answer every GET 200 with the whole body
//   no_length=1     HEAD answers without "Content-Length"
//   status=N        answer N (404, 503, ...) with a short text body
//
// A body cut short after N chunks and a 206 starting elsewhere come from the
// scripted answers ("chunks", "drop_after_chunks", "headers").

const PERIOD = 251 * 256;
const PATTERN = Buffer.alloc(PERIOD);
for (let i = 0; i < PERIOD; ++i) PATTERN[i] = (i % 251) ^ (Math.floor(i / 251) % 256);
const DEFAULT_SIZE = 3 * 1024 * 1024;
const BLOCK = 64 * 1024;

// Bytes [start, end) of the file.
function slice(start, end) {
  const out = Buffer.allocUnsafe(end - start);
  let written = 0;
  while (written < out.length) {
    const at = (start + written) % PERIOD;
    written += PATTERN.copy(out, written, at, Math.min(PERIOD, at + out.length - written));
  }
  return out;
}

async function sendRange(res, start, end, rate) {
  const step = rate > 0 ? Math.min(BLOCK, Math.max(1, Math.floor(rate / 20))) : BLOCK;
  for (let at = start; at < end; ) {
    if (res.destroyed) return;
    const next = Math.min(end, at + step);
    if (!(await writeWhenReady(res, slice(at, next)))) return;
    if (rate > 0 && next < end) await sleep(((next - at) * 1000) / rate);
    at = next;
  }
  res.end();
}

function parseRange(header) {
  const match = /^bytes=(\d+)-(\d*)$/.exec(String(header || '').trim());
  if (!match) return null;
  return { start: Number(match[1]), end: match[2] === '' ? null : Number(match[2]) };
}

module.exports = function register(router) {
  router.get('/downloads/playlist.m3u8', (request, res) => {
    const body = Buffer.from(['#EXTM3U', '#EXT-X-TARGETDURATION:2', '#EXTINF:2,', 'seg0.ts', '#EXT-X-ENDLIST', ''].join('\n'));
    res.writeHead(200, { 'Content-Type': 'application/vnd.apple.mpegurl', 'Content-Length': body.length });
    res.end(request.method === 'HEAD' ? undefined : body);
    return undefined;
  });

  router.get('/downloads/files/:name', async (request, res) => {
    const query = request.query;
    const size = query.size !== undefined ? Math.max(0, Math.floor(Number(query.size)) || 0) : DEFAULT_SIZE;
    const rate = Number(query.rate) || 0;
    if (query.status) {
      const body = Buffer.from(`status ${query.status}`);
      res.writeHead(Number(query.status), { 'Content-Type': 'text/plain', 'Content-Length': body.length });
      res.end(request.method === 'HEAD' ? undefined : body);
      return undefined;
    }
    const type = { 'Content-Type': 'video/mp4', 'Accept-Ranges': 'bytes' };
    if (request.method === 'HEAD') {
      res.writeHead(200, query.no_length ? type : { ...type, 'Content-Length': size });
      res.end();
      return undefined;
    }
    const range = query.ignore_range ? null : parseRange(request.headers.range);
    if (range) {
      if (range.start >= size) {
        const body = Buffer.from('range not satisfiable');
        res.writeHead(416, { 'Content-Type': 'text/plain', 'Content-Range': `bytes */${size}`, 'Content-Length': body.length });
        res.end(body);
        return undefined;
      }
      const end = range.end === null ? size : Math.min(size, range.end + 1);
      res.writeHead(206, { ...type, 'Content-Range': `bytes ${range.start}-${end - 1}/${size}`, 'Content-Length': end - range.start });
      await sendRange(res, range.start, end, rate);
      return undefined;
    }
    res.writeHead(200, { ...type, 'Content-Length': size });
    await sendRange(res, 0, size, rate);
    return undefined;
  });
};
