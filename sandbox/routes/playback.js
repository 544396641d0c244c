'use strict';

const crypto = require('crypto');
const { sendJson } = require('../lib/base');
const { catalogueOf } = require('../lib/catalogue');
const { mediaPath } = require('./media');

// Playback sessions (data/playback.json). Every call needs a valid access
// token (401 "AUTH_REQUIRED" / "ACCESS_TOKEN_EXPIRED").
//
//   POST /api/playback/start {"profile_id", "content_type": "movie" |
//        "episode", "content_id", "device_id", "platform"}
//        -> the manifest: "session_id", "playback_token", "stream" {"url":
//        this sandbox's HLS master on the base (scheme and host) the request
//        came in on, "type": "hls", "expires_at"}, "qualities", "subtitles"
//        (a WebVTT file and the same as SRT), "audios" ("fa", "en"), "intro",
//        "recap", "next_episode" (episodes that have one), "resume_position_sec"
//        (the last progress reported for this profile and title, else the
//        title's entry in "demo_resume_sec"),
//        "poster_url", "title", "season_number", "episode_number",
//        "duration_seconds" (the clip's), "drm_required",
//        "user_subscription_status" {"is_active", "status"}, "content_type",
//        "content_id".
//        Films are asked by id ("mv_101"), episodes by id ("ep_201101"); a
//        series id asked as an episode plays its first episode. Refusals: 400
//        "PROFILE_REQUIRED" (no or unknown profile), 403 "PROFILE_LOCKED"
//        ("pf_1002" without a valid "x-profile-pin-token"), 404
//        "CONTENT_NOT_AVAILABLE" (unknown, or outside the store catalogue on
//        the store channel), 403 "CONTENT_NOT_ALLOWED_FOR_KIDS" (an adult
//        title on "pf_1003"), 403 "SUBSCRIPTION_REQUIRED" (a premium title
//        while the subscription is not active).
//   POST /api/playback/renew {"session_id", "playback_token"}
//        -> {"session_id", "playback_token" (new), "stream" {"url", "type",
//        "expires_at"}}; 404 "PLAYBACK_SESSION_NOT_FOUND", 410
//        "PLAYBACK_SESSION_ENDED" (stopped), 403 "PLAYBACK_TOKEN_INVALID"
//        (not the session's current token)
//   POST /api/playback/progress {"profile_id", "content_type", "content_id",
//        "position_seconds", "duration_seconds", "session_id"?} -> {"ok": true}
//   POST /api/playback/report {"profile_id", "session_id", "category",
//        "note"?} -> {"ok": true, "report_id"}; the category must be one of
//        "report_categories" (422 "INVALID_REQUEST")
//   POST /api/playback/stop {"session_id", "position_sec"} -> {"ok": true};
//        unknown sessions answer 404, stopped ones 410
//
// Controls:
//   POST /__sandbox/playback/fail {"endpoint"?: "start" (default) | "renew" |
//        "progress" | "report" | "stop", "error_code": one of "errors" in
//        playback.json, "status"?, "message"?, "times"?}
//        -> that endpoint answers the error (its status and message from the
//        data file unless given) "times" times or until cleared with
//        {"endpoint", "error_code": null} or /__sandbox/reset;
//        {"endpoint"?, "plain": true, "status": 401 | 403, "times"?} answers
//        that status with a message and no "error_code"
//   POST /__sandbox/playback/options {"token_ttl_s"?, "ad"?: {...} | "demo"
//        | null, "ad_switch"?: "never_answers" | "broken_file" |
//        "foreign_events" (or a list of them) | null, "extra"?: {...}} -> token lifetime, an "ad"
//        object for every manifest ("demo": the demo ad of playback.json, its
//        video and click addresses on the base the start came in on; with a
//        switch its video address never answers, names a file that is no
//        video, or its event address is an absolute one on another base),
//        and top-level keys merged into every start answer (a null value
//        removes the key)
//   POST /api/video-ads/<campaign>/event {"event", "platform",
//        "session_id"?} -> {"ok": true}; the request log keeps each one; an
//        event not among "ad_events" answers 422 "INVALID_REQUEST"
//   GET  /media/ads-stalled/<file> never answers (a stalled ad video)
//   GET  /ads/click/<campaign> -> {"ok": true, "campaign_id"} (the demo ad's
//        click address)
//   GET  /__sandbox/playback/state -> {"sessions", "progress", "reports",
//        "renewals", "options"}
//   GET /api/playback/client-config -> the subtitle filter document
//        {"version", "patterns", "replacement_text"} (the default below, or
//        what POST /__sandbox/playback/client-config {"document": any JSON}
//        set: other versions, an invalid pattern, a blank replacement, or
//        something that is not an object)
//   POST /__sandbox/playback/options {"renew": "empty" | "new_url" | "error"
//        | null} -> how /renew answers: no stream URL and no expiry, a new
//        URL (the master with a "?r=<n>" query), a 500; null: the same URL
//   POST /__sandbox/playback/options {"clip": "long" | null} -> starts and
//        renewals answer the 70 s clip ("demo-long": one 144p variant, one
//        audio rendition, its own subtitle) instead of the 6 s demo clip
module.exports = function register(router, context) {
  const { data } = context;
  const catalogue = catalogueOf(data);
  const settings = data.get('playback');
  const media = data.get('media');
  const ENDPOINTS = ['start', 'renew', 'progress', 'report', 'stop'];
  const DEFAULT_CLIENT_CONFIG = { version: 1, patterns: ['sandbox-spam\\.test'], replacement_text: 'Lunaveo' };
  let state;
  const reset = () => {
    state = {
      sessions: new Map(),
      counter: 0,
      progress: [],
      reports: [],
      renewals: 0,
      failures: {},
      options: { token_ttl_s: settings.token_ttl_s, ad: null, ad_switch: null, extra: {}, renew: null, clip: null },
      clientConfig: structuredClone(DEFAULT_CLIENT_CONFIG),
    };
  };
  reset();
  router.onReset(reset);

  context.playback = {
    // The last progress a profile reported for a title (or one of its
    // episodes), or null.
    progressOf(profileId, contentId) {
      for (let i = state.progress.length - 1; i >= 0; --i) {
        const entry = state.progress[i];
        if (entry.profile_id !== profileId) continue;
        if (entry.content_id === contentId || catalogue.slugOfContent(entry.content_id) === catalogue.slugOfContent(contentId)) {
          return entry;
        }
      }
      return null;
    },
    // The last progress per content a profile reported, newest first.
    progressList(profileId) {
      const seen = new Set();
      const list = [];
      for (let i = state.progress.length - 1; i >= 0; --i) {
        const entry = state.progress[i];
        if (entry.profile_id !== profileId || seen.has(entry.content_id)) continue;
        seen.add(entry.content_id);
        list.push(entry);
      }
      return list;
    },
  };

  const refuse = (res, code, status, message) => {
    if (code === null) return sendJson(res, status, { message: message || settings.plain_messages[String(status)] });
    const known = settings.errors[code] || { status: 400, message: code };
    return sendJson(res, status || known.status, { message: message || known.message, error_code: code });
  };

  // A scripted failure for this endpoint, when one is armed: answers it and
  // says so.
  const scripted = (endpoint, res) => {
    const failure = state.failures[endpoint];
    if (!failure) return false;
    if (failure.times !== null) {
      failure.times -= 1;
      if (failure.times <= 0) delete state.failures[endpoint];
    }
    refuse(res, failure.plain ? null : failure.error_code, failure.status, failure.message);
    return true;
  };

  const guard = (endpoint, req, res) => {
    if (scripted(endpoint, res)) return null;
    const who = context.auth.check(req);
    if (!who.userId) {
      refuse(res, who.error_code);
      return null;
    }
    return req.body.json && typeof req.body.json === 'object' && !Array.isArray(req.body.json) ? req.body.json : {};
  };

  const text = (value) => (value === undefined || value === null ? '' : String(value).trim());

  const ownBase = (req) => {
    const host = req.headers.host;
    return host ? `${req.scheme}://${host}` : req.base.urls[req.scheme] || req.base.urls.http;
  };

  // The clip every start and renewal answers: the 6 s demo clip, or the
  // 70 s one while the "clip" option is "long".
  const currentClip = () => (state.options.clip === 'long' && media.long_clip ? media.long_clip : media.clip);

  const streamOf = (req) => ({
    url: `${ownBase(req)}${mediaPath(currentClip().id)}`,
    type: 'hls',
    expires_at: new Date(Date.now() + state.options.token_ttl_s * 1000).toISOString(),
  });

  const newToken = () => `pt_${crypto.randomBytes(16).toString('hex')}`;

  router.post('/api/playback/start', (req, res) => {
    const body = guard('start', req, res);
    if (!body) return undefined;
    const profile = context.profiles.find(text(body.profile_id));
    if (!profile) return refuse(res, 'PROFILE_REQUIRED');
    if (profile.isLocked === true && !context.profiles.pinValid(profile.id, req.headers['x-profile-pin-token'])) {
      return refuse(res, 'PROFILE_LOCKED');
    }
    const content = catalogue.playable(text(body.content_type), text(body.content_id));
    const store = catalogue.audience(req).store;
    if (!content || !catalogue.inChannel(content.title.slug, store)) return refuse(res, 'CONTENT_NOT_AVAILABLE');
    const kids = profile.type === 'kids' || profile.maturityLevel === 'kids';
    if (kids && content.title.maturityLevel === 'adult') return refuse(res, 'CONTENT_NOT_ALLOWED_FOR_KIDS');
    const subscriptionActive = context.subscription.isActive();
    if (content.title.isPremium === true && !subscriptionActive) return refuse(res, 'SUBSCRIPTION_REQUIRED');

    state.counter += 1;
    const contentId = content.kind === 'episode' ? content.episode.id : content.title.id;
    const session = {
      session_id: `ps_${state.counter}_${crypto.randomBytes(4).toString('hex')}`,
      token: newToken(),
      tokens_issued: 1,
      profile_id: profile.id,
      device_id: text(body.device_id),
      platform: text(body.platform),
      content_type: content.kind,
      content_id: contentId,
      state: 'active',
      stop_position_sec: null,
      started_at: new Date().toISOString(),
    };
    state.sessions.set(session.session_id, session);

    const base = ownBase(req);
    const clip = currentClip();
    const last = context.playback.progressOf(profile.id, contentId);
    const manifest = {
      session_id: session.session_id,
      playback_token: session.token,
      content_type: content.kind,
      content_id: contentId,
      stream: streamOf(req),
      qualities: ['auto', ...clip.variants.map((variant) => variant.quality)],
      subtitles: [
        { language: clip.subtitle.language, label: settings.subtitle_labels.vtt, url: `${base}/media/subtitles/${clip.id}.${clip.subtitle.language}.vtt` },
        { language: clip.subtitle.language, label: settings.subtitle_labels.srt, url: `${base}/media/subtitles/${clip.id}.${clip.subtitle.language}.srt` },
      ],
      audios: clip.audio.map((audio) => ({ language: audio.language, label: audio.label, url: `${base}/media/hls/${clip.id}/${audio.name}/index.m3u8` })),
      ...structuredClone(settings.markers[content.kind]),
      resume_position_sec: last && last.content_id === contentId
        ? last.position_seconds
        : settings.demo_resume_sec[contentId] || 0,
      poster_url: content.kind === 'episode'
        ? content.episode.thumbnailUrl || content.episode.stillUrl || content.title.posterUrl
        : content.title.posterUrl || content.title.backdropUrl,
      title: content.kind === 'episode' ? content.episode.title : content.title.title,
      duration_seconds: clip.duration_s,
      drm_required: false,
      user_subscription_status: { is_active: subscriptionActive, status: context.subscription.current().status },
    };
    if (content.kind === 'episode') {
      manifest.season_number = content.season.seasonNumber;
      manifest.episode_number = content.episode.episodeNumber;
      if (content.next) manifest.next_episode = { content_type: 'episode', content_id: content.next.id };
    }
    if (state.options.ad) manifest.ad = adFor(req);
    for (const [key, value] of Object.entries(state.options.extra)) {
      if (value === null) delete manifest[key];
      else manifest[key] = value;
    }
    return manifest;
  });

  // The "ad" of a start answer: the object given, or the demo ad with its
  // switch, its addresses on the base the request came in on.
  const adFor = (req) => {
    if (state.options.ad !== 'demo') return structuredClone(state.options.ad);
    let ad = structuredClone(settings.demo_ad);
    for (const name of [].concat(state.options.ad_switch || [])) ad = { ...ad, ...structuredClone(settings.demo_ad_switches[name]) };
    const own = ownBase(req);
    const others = (context.bases || []).map((base) => base.url).filter((url) => url && url !== own);
    const other = others.length ? others[0] : 'http://127.0.0.2:9';
    return JSON.parse(JSON.stringify(ad).split('@BASE@').join(own).split('@OTHER_BASE@').join(other));
  };

  router.post('/api/video-ads/:campaign/event', (req, res) => {
    const body = req.body.json && typeof req.body.json === 'object' ? req.body.json : {};
    if (!settings.ad_events.includes(text(body.event))) return refuse(res, 'INVALID_REQUEST');
    return { ok: true };
  });

  // A stalled ad video: the request is taken and never answered.
  router.get('/media/ads-stalled/:file', () => undefined);

  router.get('/ads/click/:campaign', (req) => ({ ok: true, campaign_id: req.params.campaign }));

  // The session a request names, or null after answering its refusal.
  const sessionFor = (res, sessionId) => {
    const session = state.sessions.get(sessionId);
    if (!session) {
      refuse(res, 'PLAYBACK_SESSION_NOT_FOUND');
      return null;
    }
    if (session.state !== 'active') {
      refuse(res, 'PLAYBACK_SESSION_ENDED');
      return null;
    }
    return session;
  };

  router.post('/api/playback/renew', (req, res) => {
    const body = guard('renew', req, res);
    if (!body) return undefined;
    const session = sessionFor(res, text(body.session_id));
    if (!session) return undefined;
    if (text(body.playback_token) !== session.token) return refuse(res, 'PLAYBACK_TOKEN_INVALID');
    if (state.options.renew === 'error') return sendJson(res, 500, { message: 'renewal failed' });
    session.token = newToken();
    session.tokens_issued += 1;
    state.renewals += 1;
    const stream = streamOf(req);
    if (state.options.renew === 'empty') return { session_id: session.session_id, playback_token: session.token, stream: {} };
    if (state.options.renew === 'new_url') stream.url = `${stream.url}?r=${state.renewals}`;
    return { session_id: session.session_id, playback_token: session.token, stream };
  });

  router.get('/api/playback/client-config', () => structuredClone(state.clientConfig));

  router.control('POST', 'playback/client-config', (req) => {
    const body = req.body.json || {};
    state.clientConfig = body.document === undefined ? structuredClone(DEFAULT_CLIENT_CONFIG) : body.document;
    return { ok: true, document: state.clientConfig };
  });

  router.post('/api/playback/progress', (req, res) => {
    const body = guard('progress', req, res);
    if (!body) return undefined;
    if (!context.profiles.find(text(body.profile_id))) return refuse(res, 'PROFILE_REQUIRED');
    const position = body.position_seconds;
    const duration = body.duration_seconds;
    if (!text(body.content_id) || !Number.isInteger(position) || position < 0 || !Number.isInteger(duration) || duration < 0) {
      return refuse(res, 'INVALID_REQUEST');
    }
    if (body.session_id !== undefined && !state.sessions.has(text(body.session_id))) {
      return refuse(res, 'PLAYBACK_SESSION_NOT_FOUND');
    }
    state.progress.push({
      profile_id: text(body.profile_id),
      content_type: text(body.content_type) || 'movie',
      content_id: text(body.content_id),
      position_seconds: position,
      duration_seconds: duration,
      session_id: body.session_id === undefined ? null : text(body.session_id),
      at: new Date().toISOString(),
    });
    return { ok: true };
  });

  router.post('/api/playback/report', (req, res) => {
    const body = guard('report', req, res);
    if (!body) return undefined;
    if (!context.profiles.find(text(body.profile_id))) return refuse(res, 'PROFILE_REQUIRED');
    if (!settings.report_categories.includes(text(body.category))) return refuse(res, 'INVALID_REQUEST');
    const report = {
      report_id: `pr_${state.reports.length + 1}`,
      profile_id: text(body.profile_id),
      session_id: text(body.session_id),
      category: text(body.category),
      note: body.note === undefined ? null : String(body.note),
      at: new Date().toISOString(),
    };
    state.reports.push(report);
    return { ok: true, report_id: report.report_id };
  });

  router.post('/api/playback/stop', (req, res) => {
    const body = guard('stop', req, res);
    if (!body) return undefined;
    const session = sessionFor(res, text(body.session_id));
    if (!session) return undefined;
    session.state = 'stopped';
    session.stop_position_sec = Number.isFinite(body.position_sec) ? body.position_sec : null;
    session.stopped_at = new Date().toISOString();
    return { ok: true };
  });

  router.control('POST', 'playback/fail', (req, res) => {
    const body = req.body.json || {};
    const endpoint = body.endpoint === undefined ? 'start' : body.endpoint;
    if (!ENDPOINTS.includes(endpoint)) {
      return sendJson(res, 400, { message: `"endpoint" must be one of ${ENDPOINTS.join(', ')}`, error_code: 'bad_control' });
    }
    if (body.plain === true) {
      if (body.status !== 401 && body.status !== 403) {
        return sendJson(res, 400, { message: 'a plain failure needs "status" 401 or 403', error_code: 'bad_control' });
      }
      state.failures[endpoint] = {
        plain: true,
        error_code: null,
        status: body.status,
        message: typeof body.message === 'string' ? body.message : null,
        times: Number.isInteger(body.times) && body.times > 0 ? body.times : null,
      };
      return { ok: true, failures: state.failures };
    }
    if (body.error_code === null || body.error_code === undefined) {
      delete state.failures[endpoint];
      return { ok: true, failures: state.failures };
    }
    if (!settings.errors[body.error_code] && !Number.isInteger(body.status)) {
      return sendJson(res, 400, { message: `unknown "error_code" ${body.error_code}; give a "status" with it`, error_code: 'bad_control' });
    }
    state.failures[endpoint] = {
      error_code: String(body.error_code),
      status: Number.isInteger(body.status) ? body.status : null,
      message: typeof body.message === 'string' ? body.message : null,
      times: Number.isInteger(body.times) && body.times > 0 ? body.times : null,
    };
    return { ok: true, failures: state.failures };
  });

  router.control('POST', 'playback/options', (req, res) => {
    const body = req.body.json || {};
    if (Number.isFinite(body.token_ttl_s)) state.options.token_ttl_s = body.token_ttl_s;
    if (body.ad !== undefined) state.options.ad = body.ad;
    if (body.ad_switch !== undefined) {
      const unknown = [].concat(body.ad_switch || []).filter((name) => !settings.demo_ad_switches[name]);
      if (unknown.length) {
        return sendJson(res, 400, { message: `unknown "ad_switch" ${unknown.join(', ')}`, error_code: 'bad_control' });
      }
      state.options.ad_switch = body.ad_switch;
    }
    if (body.extra && typeof body.extra === 'object') state.options.extra = { ...state.options.extra, ...body.extra };
    if (body.renew !== undefined) state.options.renew = body.renew;
    if (body.clip !== undefined) state.options.clip = body.clip === 'long' ? 'long' : null;
    return { ok: true, options: state.options };
  });

  router.control('GET', 'playback/state', () => ({
    sessions: [...state.sessions.values()],
    progress: state.progress,
    reports: state.reports,
    renewals: state.renewals,
    options: state.options,
  }));
};
