'use strict';

// Files made at set-up (lib/media.js), served as the service's media hosts:
//
//   GET /media/hls/<clip>/master.m3u8 (and the playlists and segments it
//       names)                       the test clip as HLS: three video
//                                    variants, audio "fa" (440 Hz tone) and
//                                    "en" (880 Hz), a WebVTT subtitle rendition
//   GET /media/subtitles/<clip>.fa.vtt, .srt   the same subtitle as files
//   GET /media/ads/demo-ad.mp4        the demo video ad (8 s, picture and a
//                                    660 Hz tone); /media/ads/broken.mp4 is
//                                    no video at all
//   GET /files/image/videos/<size>/<name>.jpg  the image host: pre-sized
//       posters ("300", "600") of every title slug and id and every
//       collection slug and id
//   GET /orvanta/image/artists/300/<tag>.jpg  an artist's avatar: the
//                                    picture "people/<tag>.jpg" of the file base
//                                    (also under "100/", the home's artist row)
//   GET /files/image/tags/500/<id>.jpg  a genre's tile (the classic home's genre
//                                    strip): the picture of the catalogue genre
//                                    with that id
//   GET /orvanta/images/<path>       the file base: every relative image path
//                                    the demo data names ("posters/<slug>.jpg",
//                                    "backdrops/...", "stills/...", ...)
//
// HEAD and single byte ranges are answered; anything else under these paths
// answers 404.

const fs = require('fs');
const path = require('path');
const { sendJson } = require('../lib/base');
const { catalogueOf } = require('../lib/catalogue');

const TYPES = {
  '.m3u8': 'application/vnd.apple.mpegurl',
  '.ts': 'video/mp2t',
  '.vtt': 'text/vtt; charset=utf-8',
  '.srt': 'application/x-subrip; charset=utf-8',
  '.jpg': 'image/jpeg',
  '.mp4': 'video/mp4',
};

function notFound(res) {
  return sendJson(res, 404, { message: 'Not found', error_code: 'not_found' });
}

// The file under root that a relative path names, or null. Empty, "." and
// ".." segments and hidden files never match.
function fileUnder(root, relative) {
  const segments = relative.split('/');
  if (segments.some((s) => s === '' || s === '.' || s === '..' || s.startsWith('.') || s.includes('\\') || s.includes('\0'))) {
    return null;
  }
  const full = path.resolve(root, ...segments);
  if (!full.startsWith(root + path.sep)) return null;
  try {
    return fs.statSync(full).isFile() ? full : null;
  } catch (_) {
    return null;
  }
}

function serveFile(request, res, root, relative) {
  const file = fileUnder(root, relative);
  if (!file || !TYPES[path.extname(file)]) return notFound(res);
  const size = fs.statSync(file).size;
  const headers = { 'Content-Type': TYPES[path.extname(file)], 'Accept-Ranges': 'bytes' };
  let start = 0;
  let end = size - 1;
  let status = 200;
  const range = /^bytes=(\d*)-(\d*)$/.exec(String(request.headers.range || '').trim());
  if (range && (range[1] || range[2])) {
    if (range[1]) {
      start = Number(range[1]);
      if (range[2]) end = Math.min(Number(range[2]), size - 1);
    } else {
      start = Math.max(0, size - Number(range[2]));
    }
    if (start > end || start >= size) {
      res.writeHead(416, { 'Content-Range': `bytes */${size}` });
      res.end();
      return undefined;
    }
    status = 206;
    headers['Content-Range'] = `bytes ${start}-${end}/${size}`;
  }
  headers['Content-Length'] = end - start + 1;
  res.writeHead(status, headers);
  if (request.method === 'HEAD' || size === 0) {
    res.end();
    return undefined;
  }
  const stream = fs.createReadStream(file, { start, end });
  stream.on('error', () => res.destroy());
  stream.pipe(res);
  return undefined;
}

module.exports = function register(router, { data, mediaDir }) {
  router.get('/media/hls/*', (request, res) => serveFile(request, res, path.join(mediaDir, 'hls'), request.params.rest));
  router.get('/media/ads/*', (request, res) => serveFile(request, res, path.join(mediaDir, 'ads'), request.params.rest));
  router.get('/media/subtitles/*', (request, res) =>
    serveFile(request, res, path.join(mediaDir, 'subtitles'), request.params.rest));
  router.get('/files/image/videos/:size/:name', (request, res) =>
    serveFile(request, res, path.join(mediaDir, 'images', 'videos'), `${request.params.size}/${request.params.name}`));
  router.get('/orvanta/image/artists/300/:name', (request, res) =>
    serveFile(request, res, path.join(mediaDir, 'images', 'orvanta', 'people'), request.params.name));
  router.get('/orvanta/image/artists/100/:name', (request, res) =>
    serveFile(request, res, path.join(mediaDir, 'images', 'orvanta', 'people'), request.params.name));
  router.get('/files/image/tags/500/:name', (request, res) => {
    const id = path.basename(request.params.name, '.jpg');
    const genre = catalogueOf(data).document.genres.find((g) => g.id === id);
    if (!genre || !genre.image_url) return sendJson(res, 404, { message: 'Not found' });
    return serveFile(request, res, path.join(mediaDir, 'images', 'orvanta'), genre.image_url);
  });
  router.get('/orvanta/images/*', (request, res) =>
    serveFile(request, res, path.join(mediaDir, 'images', 'orvanta'), request.params.rest));
};

module.exports.mediaPath = (clipId) => `/media/hls/${clipId}/master.m3u8`;
