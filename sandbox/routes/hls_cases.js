'use strict';

// HLS master playlists in the shapes stream hosts really send, for the
// quality switch's playlist reader:
//
//   GET /media/hls-cases/bom-crlf/master.m3u8           byte order mark, CRLF lines
//   GET /media/hls-cases/average-bandwidth/master.m3u8  AVERAGE-BANDWIDTH before BANDWIDTH
//   GET /media/hls-cases/no-resolution/master.m3u8      three variants without RESOLUTION
//   GET /media/hls-cases/moved/master.m3u8              302 to relocated/deep/master.m3u8,
//                                                       whose variant URIs are relative
//   GET /media/hls-cases/audio-group/master.m3u8        an audio group with its own URI
//
// The variants they name are not served: only the master playlists are read.

const PLAYLISTS = {
  'bom-crlf': `\uFEFF${[
    '#EXTM3U',
    '#EXT-X-VERSION:3',
    '#EXT-X-STREAM-INF:BANDWIDTH=2500000,RESOLUTION=1280x720',
    'v720/index.m3u8',
    '#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360',
    'v360/index.m3u8',
    '',
  ].join('\r\n')}`,
  'average-bandwidth': [
    '#EXTM3U',
    '#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=1900000,BANDWIDTH=2600000,RESOLUTION=1920x1080',
    'v1080/index.m3u8',
    '#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=600000,BANDWIDTH=900000,RESOLUTION=854x480',
    'v480/index.m3u8',
    '',
  ].join('\n'),
  'no-resolution': [
    '#EXTM3U',
    '#EXT-X-STREAM-INF:BANDWIDTH=5000000',
    'high.m3u8',
    '#EXT-X-STREAM-INF:BANDWIDTH=1200000',
    'low.m3u8',
    '#EXT-X-STREAM-INF:BANDWIDTH=2500000',
    'mid.m3u8',
    '',
  ].join('\n'),
  'relocated/deep': [
    '#EXTM3U',
    '#EXT-X-STREAM-INF:BANDWIDTH=2500000,RESOLUTION=1280x720',
    'v720/index.m3u8',
    '#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360',
    '../v360/index.m3u8',
    '',
  ].join('\n'),
  'audio-group': [
    '#EXTM3U',
    '#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID="aud",NAME="fa",LANGUAGE="fa",DEFAULT=YES,URI="audio/fa/index.m3u8"',
    '#EXT-X-STREAM-INF:BANDWIDTH=1500000,RESOLUTION=1280x720,AUDIO="aud"',
    'v720/index.m3u8',
    '#EXT-X-STREAM-INF:BANDWIDTH=500000,RESOLUTION=640x360,AUDIO="aud"',
    'v360/index.m3u8',
    '',
  ].join('\n'),
};

const MOVED = { moved: '/media/hls-cases/relocated/deep/master.m3u8' };

module.exports = function register(router) {
  router.get('/media/hls-cases/*', (request, res) => {
    const match = /^(.+)\/master\.m3u8$/.exec(request.params.rest || '');
    const name = match ? match[1] : '';
    if (Object.prototype.hasOwnProperty.call(MOVED, name)) {
      res.writeHead(302, { Location: MOVED[name], 'Content-Length': 0 });
      res.end();
      return undefined;
    }
    if (!Object.prototype.hasOwnProperty.call(PLAYLISTS, name)) {
      res.writeHead(404, { 'Content-Type': 'text/plain', 'Content-Length': 9 });
      res.end('Not found');
      return undefined;
    }
    const body = Buffer.from(PLAYLISTS[name], 'utf8');
    res.writeHead(200, { 'Content-Type': 'application/vnd.apple.mpegurl', 'Content-Length': body.length });
    res.end(request.method === 'HEAD' ? undefined : body);
    return undefined;
  });
};
