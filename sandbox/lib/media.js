'use strict';

// Test media, made with ffmpeg and kept in a cache folder keyed by a stamp of
// everything that shapes it (this file and the demo data), so that a second
// start makes nothing:
//
//   <cache>/<stamp>/hls/<clip>/master.m3u8     three video variants, two audio
//                                              renditions ("fa" and "en", told
//                                              apart by tone), one WebVTT
//                                              subtitle rendition
//                                              (the demo clip of 6 s and a
//                                              long one of 70 s, one small
//                                              variant at a low frame rate)
//   <cache>/<stamp>/subtitles/<clip>.<lang>.vtt and .srt
//   <cache>/<stamp>/ads/<ad clip>.mp4           the demo video ad: a test
//                                              picture with a tone (8 s)
//   <cache>/<stamp>/ads/broken.mp4             bytes that are no video
//   <cache>/<stamp>/images/orvanta/<path>      every relative image path that
//                                              the demo data names
//   <cache>/<stamp>/images/videos/<size>/<name>.jpg
//                                              pre-sized posters of every title
//                                              slug and id, episode id and
//                                              collection slug and id
//
// The default cache is sandbox/.media-cache; SANDBOX_MEDIA_CACHE names
// another. Run directly (node sandbox/lib/media.js [cache]) it makes the media
// and prints the folder.

const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

const { DemoData } = require('./data');
const { catalogueOf } = require('./catalogue');

const DEFAULT_CACHE = path.join(__dirname, '..', '.media-cache');
const IMAGE_SOURCES = ['catalogue', 'catalogue_more', 'layouts', 'profiles', 'legacy_title', 'legacy_title_pages'];
const IMAGE_BATCH = 16;
const RELATIVE_JPEG = /^[A-Za-z0-9_-]+(\/[A-Za-z0-9_.-]+)*\.jpg$/;
const FONTS = [
  '/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf',
  '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf',
  '/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf',
];

function collectImagePaths(value, found) {
  if (typeof value === 'string') {
    if (RELATIVE_JPEG.test(value) && !value.split('/').includes('..')) found.add(value);
  } else if (Array.isArray(value)) {
    value.forEach((item) => collectImagePaths(item, found));
  } else if (value && typeof value === 'object') {
    Object.values(value).forEach((item) => collectImagePaths(item, found));
  }
}

// What to make, as plain data (its hash is the cache stamp).
function mediaPlan(data) {
  const settings = data.get('media');
  const catalogue = catalogueOf(data);
  const labels = new Map();
  for (const { title } of catalogue.bySlug.values()) {
    labels.set(title.slug, title.originalTitle || title.slug);
    labels.set(title.id, title.originalTitle || title.id);
  }
  const paths = new Set();
  for (const name of IMAGE_SOURCES) collectImagePaths(data.get(name), paths);
  const images = [...paths].sort().map((relative) => {
    const folder = relative.split('/')[0];
    const [width, height] = settings.image_sizes[folder] || settings.default_image_size;
    const base = path.basename(relative, '.jpg');
    return { file: `images/orvanta/${relative}`, width, height, label: labels.get(base) || base };
  });
  // Largest size first: the smaller ones are scaled copies of it.
  const hostSizes = Object.entries(settings.image_host_sizes).sort((a, b) => b[1][0] - a[1][0]);
  for (const name of [...new Set(catalogue.posterNames())].sort()) {
    const [first, ...rest] = hostSizes.map(([size, [width, height]]) => ({ file: `images/videos/${size}/${name}.jpg`, width, height }));
    images.push({ ...first, label: labels.get(name) || name, copies: rest });
  }
  return { clips: [settings.clip, settings.long_clip].filter(Boolean), adClip: settings.ad_clip || null, images };
}

function stampOf(plan) {
  const hash = crypto.createHash('sha256');
  hash.update(fs.readFileSync(__filename));
  hash.update(JSON.stringify(plan));
  return hash.digest('hex').slice(0, 16);
}

function run(command, args, cwd) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { cwd, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => {
      stderr = (stderr + chunk).slice(-4000);
    });
    child.on('error', (error) => reject(new Error(`${command}: ${error.message}`)));
    child.on('close', (code) => {
      if (code === 0) resolve(stderr);
      else reject(new Error(`${command} failed (${code}): ${stderr.trim()}`));
    });
  });
}

function hue(text) {
  const digest = crypto.createHash('md5').update(text).digest();
  return digest.readUInt32BE(0);
}

// The label in lines that fit the picture's width, and the font size for it
// (a bold Latin glyph is about 0.6 of the font size wide).
function fitLabel(label, width, height) {
  let size = Math.max(12, Math.round(Math.min(width, height) / 12));
  const words = label.split(/\s+/).filter(Boolean);
  const longest = Math.max(...words.map((word) => word.length));
  const perLine = (fontSize) => Math.floor((width * 0.85) / (0.6 * fontSize));
  while (size > 10 && perLine(size) < longest) size -= 1;
  const lines = [];
  for (const word of words) {
    const last = lines.length ? lines[lines.length - 1] : null;
    if (last !== null && `${last} ${word}`.length <= perLine(size)) lines[lines.length - 1] = `${last} ${word}`;
    else lines.push(word);
  }
  return { lines, size };
}

// A two-colour gradient per image, with its label in Latin letters.
function imageArgs(images, dir, prefix) {
  const font = FONTS.find((file) => fs.existsSync(file));
  const chains = [];
  const outputs = [];
  images.forEach((image, i) => {
    const seed = hue(image.file);
    const c0 = (0x202020 + (seed & 0xbfbfbf)).toString(16).padStart(6, '0').slice(-6);
    const c1 = (0x101018 + ((seed >>> 8) & 0x3f3f5f)).toString(16).padStart(6, '0').slice(-6);
    // Left to right; the filter reaches the end colour well before the end
    // point, hence the end point past the edge.
    const { width: w, height: h } = image;
    let chain = `gradients=s=${w}x${h}:c0=0x${c0}:c1=0x${c1}:x0=0:y0=${h >> 1}:x1=${Math.round(w * 1.6)}:y1=${h >> 1}:` +
      'd=0.04:r=25,trim=end_frame=1';
    if (font && w >= 160) {
      const { lines, size } = fitLabel(image.label, w, h);
      const labelFile = `label-${prefix}-${i}.txt`;
      fs.writeFileSync(path.join(dir, labelFile), lines.join('\n'));
      chain += `,drawtext=fontfile=${font}:textfile=${labelFile}:fontsize=${size}:fontcolor=white:` +
        `line_spacing=${Math.round(size / 4)}:x=(w-tw)/2:y=h*0.7:box=1:boxcolor=black@0.45:boxborderw=${Math.round(size / 3)}`;
    }
    // Smaller copies come from the same picture, scaled.
    const sizes = [image, ...(image.copies || [])];
    chain += sizes.length > 1 ? `,split=${sizes.length}${sizes.map((_, k) => `[o${i}_${k}]`).join('')}` : `[o${i}_0]`;
    sizes.slice(1).forEach((copy, k) => {
      chain += `;[o${i}_${k + 1}]scale=${copy.width}:${copy.height}[o${i}_${k + 1}s]`;
    });
    chains.push(chain);
    sizes.forEach((out, k) => {
      fs.mkdirSync(path.join(dir, path.dirname(out.file)), { recursive: true });
      const label = k === 0 ? `[o${i}_0]` : `[o${i}_${k}s]`;
      outputs.push('-map', label, '-frames:v', '1', '-q:v', '5', '-threads', '1', out.file);
    });
  });
  // Many tiny graphs: one thread each beats a pool per filter.
  return ['-hide_banner', '-loglevel', 'error', '-y', '-filter_threads', '1', '-filter_complex_threads', '1',
    '-filter_complex', chains.join(';'), ...outputs];
}

function clipArgs(clip, hlsDir) {
  const d = clip.duration_s;
  const gop = clip.fps * clip.segment_s;
  const args = ['-hide_banner', '-loglevel', 'error', '-y',
    '-f', 'lavfi', '-i', `testsrc2=s=${clip.variants[0].width}x${clip.variants[0].height}:r=${clip.fps}:d=${d}`];
  // The tones stop a little early: AAC frames would otherwise spill a few
  // milliseconds into a fourth, tiny segment.
  for (const audio of clip.audio) {
    args.push('-f', 'lavfi', '-i', `sine=frequency=${audio.frequency_hz}:sample_rate=44100:duration=${d - 0.05}`);
  }
  const split = clip.variants.map((_, i) => `[s${i}]`).join('');
  const scales = clip.variants.map((v, i) => `[s${i}]scale=${v.width}:${v.height}[v${i}]`).join(';');
  args.push('-filter_complex', `[0:v]split=${clip.variants.length}${split};${scales}`);
  const hls = (name) => ['-f', 'hls', '-hls_time', String(clip.segment_s), '-hls_playlist_type', 'vod',
    '-hls_segment_filename', `${hlsDir}/${name}/seg%d.ts`, `${hlsDir}/${name}/index.m3u8`];
  clip.variants.forEach((variant, i) => {
    args.push('-map', `[v${i}]`, '-c:v', 'libx264', '-preset', 'ultrafast', '-profile:v', 'baseline',
      '-b:v', `${variant.bitrate_k}k`, '-maxrate', `${variant.bitrate_k}k`, '-bufsize', `${variant.bitrate_k * 2}k`,
      '-g', String(gop), '-keyint_min', String(gop), '-sc_threshold', '0', '-pix_fmt', 'yuv420p', '-an',
      ...hls(variant.name));
  });
  clip.audio.forEach((audio, i) => {
    args.push('-map', `${i + 1}:a`, '-c:a', 'aac', '-b:a', '64k', '-ac', '2', ...hls(audio.name));
  });
  return args;
}

// The demo video ad: one MP4 file with its index in front, so that it
// plays while it downloads.
function adClipArgs(ad, file) {
  return ['-hide_banner', '-loglevel', 'error', '-y',
    '-f', 'lavfi', '-i', `testsrc2=s=${ad.width}x${ad.height}:r=${ad.fps}:d=${ad.duration_s}`,
    '-f', 'lavfi', '-i', `sine=frequency=${ad.frequency_hz}:sample_rate=44100:duration=${ad.duration_s}`,
    '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-g', String(ad.fps),
    '-c:a', 'aac', '-b:a', '64k', '-ac', '2', '-shortest', '-movflags', '+faststart', '-threads', '1', file];
}

const pad = (n, width = 2) => String(n).padStart(width, '0');
function timestamp(seconds, separator) {
  const ms = Math.round(seconds * 1000);
  return `${pad(Math.floor(ms / 3600000))}:${pad(Math.floor(ms / 60000) % 60)}:${pad(Math.floor(ms / 1000) % 60)}${separator}${pad(ms % 1000, 3)}`;
}

function webVtt(cues, timestampMap) {
  const head = timestampMap ? `WEBVTT\nX-TIMESTAMP-MAP=MPEGTS:${timestampMap},LOCAL:00:00:00.000\n\n` : 'WEBVTT\n\n';
  return head + cues.map((cue, i) => `${i + 1}\n${timestamp(cue.start, '.')} --> ${timestamp(cue.end, '.')}\n${cue.text}\n`).join('\n');
}

function subRip(cues) {
  return cues.map((cue, i) => `${i + 1}\n${timestamp(cue.start, ',')} --> ${timestamp(cue.end, ',')}\n${cue.text}\n`).join('\n');
}

// "avc1.PPCCLL" from the first sequence parameter set of a segment.
function avcCodec(segment) {
  const bytes = fs.readFileSync(segment);
  for (let i = 0; i + 7 < bytes.length; ++i) {
    if (bytes[i] === 0 && bytes[i + 1] === 0 && bytes[i + 2] === 1 && (bytes[i + 3] & 0x1f) === 7) {
      return `avc1.${bytes.subarray(i + 4, i + 7).toString('hex')}`;
    }
  }
  return null;
}

function segmentsOf(playlist) {
  const lines = fs.readFileSync(playlist, 'utf8').split('\n');
  const segments = [];
  for (let i = 0; i < lines.length; ++i) {
    const found = /^#EXTINF:([\d.]+)/.exec(lines[i]);
    if (found) segments.push({ duration: Number(found[1]), file: path.join(path.dirname(playlist), lines[i + 1].trim()) });
  }
  return segments;
}

function peakBitsPerSecond(playlist) {
  return Math.max(...segmentsOf(playlist).map((s) => (fs.statSync(s.file).size * 8) / Math.max(s.duration, 0.5)));
}

async function firstPts(segment) {
  return new Promise((resolve) => {
    const child = spawn('ffprobe', ['-v', 'error', '-show_entries', 'format=start_time', '-of', 'csv=p=0', segment]);
    let out = '';
    child.stdout.on('data', (chunk) => { out += chunk; });
    child.on('error', () => resolve(null));
    child.on('close', () => {
      const seconds = Number(out.trim());
      resolve(Number.isFinite(seconds) && out.trim() ? Math.round(seconds * 90000) : null);
    });
  });
}

async function writeClipPlaylists(clip, hlsDir, subtitleDir) {
  const sub = clip.subtitle;
  const quote = (text) => text.replace(/"/g, "'");
  const map = await firstPts(path.join(hlsDir, clip.variants[0].name, 'seg0.ts'));
  fs.mkdirSync(path.join(hlsDir, sub.name), { recursive: true });
  fs.writeFileSync(path.join(hlsDir, sub.name, 'seg0.vtt'), webVtt(sub.cues, map));
  fs.writeFileSync(
    path.join(hlsDir, sub.name, 'index.m3u8'),
    ['#EXTM3U', '#EXT-X-VERSION:3', `#EXT-X-TARGETDURATION:${Math.ceil(clip.duration_s)}`, '#EXT-X-MEDIA-SEQUENCE:0',
      '#EXT-X-PLAYLIST-TYPE:VOD', `#EXTINF:${clip.duration_s.toFixed(6)},`, 'seg0.vtt', '#EXT-X-ENDLIST', ''].join('\n'),
  );
  fs.writeFileSync(path.join(subtitleDir, `${clip.id}.${sub.language}.vtt`), webVtt(sub.cues, null));
  fs.writeFileSync(path.join(subtitleDir, `${clip.id}.${sub.language}.srt`), subRip(sub.cues));

  const audioPeak = Math.max(...clip.audio.map((a) => peakBitsPerSecond(path.join(hlsDir, a.name, 'index.m3u8'))));
  const lines = ['#EXTM3U', '#EXT-X-VERSION:4', '#EXT-X-INDEPENDENT-SEGMENTS'];
  for (const audio of clip.audio) {
    lines.push(`#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID="aud",LANGUAGE="${audio.language}",NAME="${quote(audio.label)}",` +
      `DEFAULT=${audio.default ? 'YES' : 'NO'},AUTOSELECT=YES,CHANNELS="2",URI="${audio.name}/index.m3u8"`);
  }
  lines.push(`#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID="subs",LANGUAGE="${sub.language}",NAME="${quote(sub.label)}",` +
    `DEFAULT=NO,AUTOSELECT=YES,FORCED=NO,URI="${sub.name}/index.m3u8"`);
  for (const variant of clip.variants) {
    const playlist = path.join(hlsDir, variant.name, 'index.m3u8');
    const bandwidth = Math.ceil(peakBitsPerSecond(playlist) + audioPeak);
    const codec = avcCodec(path.join(hlsDir, variant.name, 'seg0.ts'));
    const codecs = codec ? `,CODECS="${codec},mp4a.40.2"` : '';
    lines.push(`#EXT-X-STREAM-INF:BANDWIDTH=${bandwidth},RESOLUTION=${variant.width}x${variant.height}` +
      `${codecs},FRAME-RATE=${clip.fps.toFixed(3)},AUDIO="aud",SUBTITLES="subs"`);
    lines.push(`${variant.name}/index.m3u8`);
  }
  fs.writeFileSync(path.join(hlsDir, 'master.m3u8'), `${lines.join('\n')}\n`);
}

async function generate(plan, dir) {
  const hlsDirOf = (clip) => path.join('hls', clip.id);
  const subtitleDir = path.join(dir, 'subtitles');
  for (const clip of plan.clips) {
    for (const name of [...clip.variants.map((v) => v.name), ...clip.audio.map((a) => a.name)]) {
      fs.mkdirSync(path.join(dir, hlsDirOf(clip), name), { recursive: true });
    }
  }
  fs.mkdirSync(subtitleDir, { recursive: true });
  // The clip in one ffmpeg run; beside it the pictures in small batches, one
  // batch at a time (a run with every picture in one graph needs several
  // hundred MB).
  const batches = [];
  for (let i = 0; i < plan.images.length; i += IMAGE_BATCH) batches.push(plan.images.slice(i, i + IMAGE_BATCH));
  const pictures = async () => {
    for (const [i, batch] of batches.entries()) await run('ffmpeg', imageArgs(batch, dir, `b${i}`), dir);
  };
  const ads = async () => {
    if (!plan.adClip) return;
    fs.mkdirSync(path.join(dir, 'ads'), { recursive: true });
    await run('ffmpeg', adClipArgs(plan.adClip, path.join('ads', `${plan.adClip.id}.mp4`)), dir);
    fs.writeFileSync(path.join(dir, 'ads', 'broken.mp4'), 'this file is no video\n'.repeat(64));
  };
  await Promise.all([...plan.clips.map((clip) => run('ffmpeg', clipArgs(clip, hlsDirOf(clip)), dir)), pictures(), ads()]);
  for (const clip of plan.clips) await writeClipPlaylists(clip, path.join(dir, hlsDirOf(clip)), subtitleDir);
  for (const file of fs.readdirSync(dir)) if (/^label-.*\.txt$/.test(file)) fs.unlinkSync(path.join(dir, file));
}

// The media folder for this data, made when missing. Safe against several
// sandboxes starting at once: each makes its own copy in a scratch folder
// and the first to finish moves it into place.
async function ensureMedia({ cacheRoot = process.env.SANDBOX_MEDIA_CACHE || DEFAULT_CACHE, data = new DemoData() } = {}) {
  const plan = mediaPlan(data);
  const stamp = stampOf(plan);
  const dir = path.join(cacheRoot, stamp);
  if (fs.existsSync(path.join(dir, '.complete'))) return { dir, made: false, ms: 0 };
  const started = Date.now();
  fs.mkdirSync(cacheRoot, { recursive: true });
  const scratch = fs.mkdtempSync(path.join(cacheRoot, `.making-${os.hostname()}-${process.pid}-`));
  try {
    await generate(plan, scratch);
    fs.writeFileSync(path.join(scratch, '.complete'), `${new Date().toISOString()}\n`);
    try {
      fs.renameSync(scratch, dir);
    } catch (error) {
      if (!fs.existsSync(path.join(dir, '.complete'))) throw error;
    }
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  // Media of earlier stamps is of no further use, nor are scratch folders
  // that a stopped run left behind.
  for (const entry of fs.readdirSync(cacheRoot)) {
    const full = path.join(cacheRoot, entry);
    const stale = entry.startsWith('.making-') && Date.now() - fs.statSync(full).mtimeMs > 3600 * 1000;
    if (stale || (entry !== stamp && /^[0-9a-f]{16}$/.test(entry))) fs.rmSync(full, { recursive: true, force: true });
  }
  return { dir, made: true, ms: Date.now() - started };
}

module.exports = { ensureMedia, mediaPlan, DEFAULT_CACHE };

if (require.main === module) {
  ensureMedia({ cacheRoot: process.argv[2] || undefined })
    .then(({ dir, made, ms }) => {
      if (made) console.error(`sandbox media made in ${(ms / 1000).toFixed(1)} s`);
      console.log(dir);
    })
    .catch((error) => {
      console.error(`sandbox media: ${error.message}`);
      process.exit(1);
    });
}
