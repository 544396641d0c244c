'use strict';

const { EventEmitter } = require('events');
const { sendJson } = require('../lib/base');
const { withDates } = require('../lib/data');
const { catalogueOf } = require('../lib/catalogue');

// Watch-party rooms over REST (data/watch_parties.json); the live channel,
// sockets/watch_party.js, works on the same rooms through context.watchParties. Every call needs a valid access token; the calls that act
// for a profile take "profile_id" (body, or query on GET), which must be one
// of the user's profiles (400 "PROFILE_REQUIRED"), with a valid PIN token
// for a locked one (403 "PROFILE_LOCKED").
//
//   POST  /api/watch-parties {"profile_id", "content_type", "content_id",
//         "device_id"?, "visibility"?} -> 201 {"party"}: a new room "wp_7001",
//         ... with the next invite code of "invite_codes"; the host is the
//         profile. 403 "SUBSCRIPTION_REQUIRED" without an active plan, 409
//         "WATCH_PARTY_ALREADY_ACTIVE" for a profile in a running room, 404
//         "CONTENT_NOT_FOUND"
//   POST  /api/watch-parties/<id>/join {"profile_id", "device_id"?} -> {"data"};
//         the id of an event that has not ended opens the event's own room
//   POST  /api/watch-parties/join {"invite_code", "profile_id", "device_id"?}
//         -> the room itself (no wrapper); codes compare exactly
//         Joining: 404 "WATCH_PARTY_NOT_FOUND", 410 "WATCH_PARTY_ENDED", 403
//         "WATCH_PARTY_BANNED", 409 "WATCH_PARTY_FULL", 409
//         "WATCH_PARTY_ALREADY_ACTIVE" (a member of another running room)
//   GET   /api/watch-parties/<id>?profile_id -> {"party"}
//   POST  /api/watch-parties/<id>/start {"profile_id"} -> {"party"} playing
//         (host only: 403 "WATCH_PARTY_NOT_HOST")
//   GET   /api/watch-parties/active?profile_id -> {"party": room or null}
//   POST  /api/watch-parties/<id>/leave {"profile_id"} -> {"ok"}; the host
//         leaving ends the room
//   PATCH /api/watch-parties/<id>/settings {"profile_id", "guest_controls"}
//         -> {"party"} (host only)
//   POST  /api/watch-parties/<id>/kick {"profile_id", "target_profile_id",
//         "ban"} -> {"ok"} (host only); a banned profile cannot join again
//   GET   /api/watch-parties/<id>/messages?profile_id&limit -> {"messages"}
//   POST  /api/watch-parties/<id>/messages/<message id>/report {"profile_id"}
//         -> {"ok"}; 404 "MESSAGE_NOT_FOUND"
//   POST  /api/watch-parties/<id>/heartbeat {"profile_id", "seconds"} ->
//         {"charged_minutes", "minutes_remaining", "minutes_limit",
//         "quota_exhausted" (this charge used the last minute)}; a room
//         that is not playing answers 409 "WATCH_PARTY_NOT_STARTED", no
//         minutes left 403 "WATCH_PARTY_QUOTA_EXHAUSTED"
//   GET   /api/watch-parties/browse -> {"rooms"}: the public rooms, ended ones
//         too, each with its "activity" ("live", "inactive", "empty",
//         "ended") and "content" {id, title, slug, poster_url}
//   GET   /api/watch-parties/events?profile_id -> {"events"} with "content"
//         and "reminder_set" for the profile (reminders are kept per profile)
//   POST  /api/watch-parties/events/<id>/remind, .../remind/cancel
//         {"profile_id"} -> {"ok", "reminder_set"}; 404 "EVENT_NOT_FOUND"
//   GET   /api/watch-parties/ice-config -> {"ice_servers", "ttl_s"}: loopback
//         only
//
// The party minutes start at the subscription's
// "watch_party_minutes_remaining".
//
//   GET  /__sandbox/watch-parties -> rooms, reminders, reports, minutes
//   POST /__sandbox/watch-parties/minutes {"remaining"} -> sets the minutes left
//
// The live channel's switches (see sockets/watch_party.js):
//   POST /__sandbox/watch-parties/socket {"clock_offset_ms"?, "time_ping_delay_ms"?,
//        "time_ping_form"? ("object", "list" or "missing"), "stall_join"?}
//   POST /__sandbox/watch-parties/drop {"profile_id"?} -> closes the transports
//        (of one profile, or all) under the clients, as a lost network would
//   POST /__sandbox/watch-parties/kick {"party_id", "profile_id", "banned"?}
//        -> "party:kicked" to the room
//   POST /__sandbox/watch-parties/end {"party_id", "reason"?, "text"?} ->
//        "party:ended" to the room: {"reason"}, {} without one, or the text
//   POST /__sandbox/watch-parties/activity {"party_id"} -> one round of the
//        room's demo members: a chat message, a reaction, a moment of
//        buffering (a room without other members first gets two). Under
//        SANDBOX_DEMO_PARTY (scripts/run sets it) every joined room has a
//        round every few seconds.
//   POST /__sandbox/watch-parties/member {"party_id", "profile_id", "name",
//        "host"?} -> the profile becomes a member of the room (its host with
//        "host": true), as if it had joined before
module.exports = function register(router, context) {
  const demo = context.data.get('watch_parties');
  const errors = demo.errors;
  const catalogue = catalogueOf(context.data);
  const titleExists = (id) => catalogue.byId.has(id) || catalogue.episodes.has(id);
  const events = new EventEmitter();
  events.setMaxListeners(0);
  let state;
  const reset = () => {
    const quota = context.subscription ? context.subscription.current().quota : null;
    state = {
      rooms: new Map(withDates(demo.rooms).map((room) => [room.id, room])),
      nextRoom: demo.first_room_number,
      codes: [...demo.invite_codes],
      reminders: new Map(),
      reports: [],
      minutes: quota && Number.isInteger(quota.watch_party_minutes_remaining) ? quota.watch_party_minutes_remaining : 0,
      minutesLimit: quota && Number.isInteger(quota.watch_party_minutes_limit) ? quota.watch_party_minutes_limit : 0,
      socket: { clock_offset_ms: 0, time_ping_delay_ms: 0, time_ping_form: 'object', stall_join: false },
    };
    events.emit('reset');
  };
  reset();
  router.onReset(reset);

  const fail = (res, error) => sendJson(res, error.status, { message: error.message, error_code: error.error_code });
  const bodyOf = (req) => (req.body.json && typeof req.body.json === 'object' && !Array.isArray(req.body.json) ? req.body.json : {});
  const running = (room) => room.status !== 'ended';

  // The acting profile of a request, or null after answering the refusal.
  const actor = (req, res, fromQuery = false) => {
    const who = context.auth.check(req);
    if (!who.userId) {
      sendJson(res, who.status, { message: who.message, error_code: who.error_code });
      return null;
    }
    const id = fromQuery ? req.query.profile_id : bodyOf(req).profile_id;
    const profile = id ? context.profiles.find(String(id)) : null;
    if (!profile) {
      fail(res, errors.profile_required);
      return null;
    }
    if (profile.isLocked === true && !context.profiles.pinValid(profile.id, req.headers['x-profile-pin-token'])) {
      fail(res, errors.profile_locked);
      return null;
    }
    return profile;
  };
  const signedIn = (req, res) => context.auth.userOrRefuse(req, res) !== null;

  // The server's clock, which a test may move ahead of the client's.
  const now = () => Date.now() + state.socket.clock_offset_ms;
  // The playback snapshot of a room: the position held at the anchor time
  // (server clock), moving at the rate while playing.
  const playback = (room) => {
    if (!room.playback) {
      room.playback = { position_ms: (room.position_sec || 0) * 1000, anchor_ms: null, rate: 1, seq: 0 };
    }
    return room.playback;
  };
  const syncOf = (room) => {
    const p = playback(room);
    const snapshot = {
      party_id: room.id,
      position_sec: Math.trunc(p.position_ms / 1000),
      position_ms: p.position_ms,
      is_playing: room.is_playing === true,
      host_profile_id: room.host_profile_id,
      server_time_ms: now(),
      seq: p.seq,
      content_type: room.content_type,
      content_id: room.content_id,
      status: room.status,
      playback_rate: p.rate,
    };
    if (p.anchor_ms !== null) snapshot.playback_anchor_at = new Date(p.anchor_ms).toISOString();
    return snapshot;
  };

  const wire = (room) => {
    const answer = structuredClone(room);
    delete answer.banned;
    delete answer.messages;
    delete answer.playback;
    answer.sync = syncOf(room);
    answer.member_count = room.members.length;
    answer.online_count = room.members.filter((m) => m.online).length;
    return answer;
  };
  const activeRoomOf = (profileId) =>
    [...state.rooms.values()].find((room) => running(room) && room.members.some((m) => m.profile_id === profileId)) || null;

  const joinRoom = (res, room, profile) => {
    if (!room) return fail(res, errors.not_found);
    if (!running(room)) return fail(res, errors.ended);
    if (room.banned.includes(profile.id)) return fail(res, errors.banned);
    if (room.members.some((m) => m.profile_id === profile.id)) return room;
    const other = activeRoomOf(profile.id);
    if (other) return fail(res, errors.already_active);
    if (room.members.length >= room.max_members) return fail(res, errors.full);
    room.members.push({ profile_id: profile.id, name: profile.name, role: 'guest', online: true });
    return room;
  };
  const hostOnly = (res, room, profile) => {
    if (!room) {
      fail(res, errors.not_found);
      return false;
    }
    if (room.host_profile_id !== profile.id) {
      fail(res, errors.not_host);
      return false;
    }
    return true;
  };

  router.post('/api/watch-parties', (req, res) => {
    const profile = actor(req, res);
    if (!profile) return undefined;
    if (context.subscription && !context.subscription.isActive()) return fail(res, errors.subscription_required);
    if (activeRoomOf(profile.id)) return fail(res, errors.already_active);
    const body = bodyOf(req);
    const contentType = String(body.content_type || 'movie');
    const contentId = String(body.content_id || '');
    const kinds = { movie: 'movie', series: 'series', episode: 'episode' };
    if (!kinds[contentType] || !titleExists(contentId)) return fail(res, errors.content_not_found);
    const number = state.nextRoom++;
    const code = state.codes.length ? state.codes.shift() : `WP${number}`;
    const room = {
      id: `wp_${number}`,
      invite_code: code,
      status: 'lobby',
      visibility: typeof body.visibility === 'string' && body.visibility ? body.visibility : 'private',
      content_type: contentType,
      content_id: contentId,
      host_profile_id: profile.id,
      position_sec: 0,
      is_playing: false,
      max_members: demo.default_max_members,
      guest_controls: false,
      chat_slow_mode_sec: 0,
      members: [{ profile_id: profile.id, name: profile.name, role: 'host', online: true, device_id: body.device_id || null }],
      banned: [],
      messages: [],
    };
    state.rooms.set(room.id, room);
    return sendJson(res, 201, { party: wire(room) });
  });

  router.post('/api/watch-parties/join', (req, res) => {
    const profile = actor(req, res);
    if (!profile) return undefined;
    const code = String(bodyOf(req).invite_code || '');
    const room = [...state.rooms.values()].find((r) => r.invite_code === code) || null;
    const joined = joinRoom(res, room, profile);
    return joined && !res.writableEnded ? wire(joined) : undefined;
  });

  router.get('/api/watch-parties/active', (req, res) => {
    const profile = actor(req, res, true);
    if (!profile) return undefined;
    const room = activeRoomOf(profile.id);
    return { party: room ? wire(room) : null };
  });

  // The title a room or event is about, with its page slug and poster.
  const contentOf = (item) => {
    const entry = catalogue.byId.get(item.content_id);
    if (!entry) return null;
    return { id: item.content_id, title: entry.title.title, slug: entry.title.slug, poster_url: entry.title.posterUrl || null };
  };
  // A public room's activity: playing is live; a room with members that is
  // not playing is inactive, one without members empty.
  const activityOf = (room) => {
    if (!running(room)) return 'ended';
    if (room.status === 'playing') return 'live';
    return room.members.length ? 'inactive' : 'empty';
  };

  router.get('/api/watch-parties/browse', (req, res) => {
    if (!signedIn(req, res)) return undefined;
    const rooms = [...state.rooms.values()]
      .filter((room) => room.visibility !== 'private')
      .map((room) => ({
        ...wire(room),
        content: contentOf(room),
        is_live: room.status === 'playing',
        activity: activityOf(room),
      }));
    return { rooms };
  });

  router.get('/api/watch-parties/events', (req, res) => {
    if (!signedIn(req, res)) return undefined;
    const reminders = state.reminders.get(String(req.query.profile_id || '')) || new Set();
    return {
      events: withDates(demo.events).map((event) => ({ ...event, content: contentOf(event), reminder_set: reminders.has(event.id) })),
    };
  });

  const remind = (on) => (req, res) => {
    const profile = actor(req, res);
    if (!profile) return undefined;
    if (!demo.events.some((event) => event.id === req.params.id)) return fail(res, errors.event_not_found);
    if (!state.reminders.has(profile.id)) state.reminders.set(profile.id, new Set());
    const set = state.reminders.get(profile.id);
    if (on) set.add(req.params.id);
    else set.delete(req.params.id);
    return { ok: true, reminder_set: on };
  };
  router.post('/api/watch-parties/events/:id/remind', remind(true));
  router.post('/api/watch-parties/events/:id/remind/cancel', remind(false));

  router.get('/api/watch-parties/ice-config', (req, res) => (signedIn(req, res) ? demo.ice_config : undefined));

  router.get('/api/watch-parties/:id', (req, res) => {
    const profile = actor(req, res, true);
    if (!profile) return undefined;
    const room = state.rooms.get(req.params.id);
    return room ? { party: wire(room) } : fail(res, errors.not_found);
  });

  // A scheduled event is a room of its own once someone joins it: an official
  // room under the event's id, its host one of the service's demo members.
  const roomOfEvent = (id) => {
    const event = withDates(demo.events).find((e) => e.id === id && e.status !== 'ended');
    if (!event) return null;
    const room = {
      id: event.id,
      invite_code: `EV${event.id.replace(/\D/g, '')}`,
      status: event.is_live ? 'playing' : 'lobby',
      is_playing: event.is_live === true,
      visibility: 'official',
      content_type: event.content_type,
      content_id: event.content_id,
      host_profile_id: 'pf_other_1',
      max_members: event.max_members || demo.default_max_members,
      guest_controls: false,
      title: event.title,
      description: event.description,
      members: [{ profile_id: 'pf_other_1', name: 'سپیده', role: 'host', online: true }],
      banned: [],
      messages: [],
    };
    state.rooms.set(room.id, room);
    return room;
  };

  router.post('/api/watch-parties/:id/join', (req, res) => {
    const profile = actor(req, res);
    if (!profile) return undefined;
    const joined = joinRoom(res, state.rooms.get(req.params.id) || roomOfEvent(req.params.id), profile);
    return joined && !res.writableEnded ? { data: wire(joined) } : undefined;
  });

  router.post('/api/watch-parties/:id/start', (req, res) => {
    const profile = actor(req, res);
    if (!profile) return undefined;
    const room = state.rooms.get(req.params.id);
    if (!hostOnly(res, room, profile)) return undefined;
    if (!running(room)) return fail(res, errors.ended);
    room.status = 'playing';
    room.is_playing = true;
    const p = playback(room);
    p.anchor_ms = now();
    p.seq += 1;
    events.emit('state', room);
    return { party: wire(room) };
  });

  router.post('/api/watch-parties/:id/leave', (req, res) => {
    const profile = actor(req, res);
    if (!profile) return undefined;
    const room = state.rooms.get(req.params.id);
    if (!room) return fail(res, errors.not_found);
    room.members = room.members.filter((m) => m.profile_id !== profile.id);
    if (room.host_profile_id === profile.id && running(room)) {
      room.status = 'ended';
      events.emit('ended', { party_id: room.id, payload: { reason: 'HOST_LEFT' } });
    }
    return { ok: true };
  });

  router.patch('/api/watch-parties/:id/settings', (req, res) => {
    const profile = actor(req, res);
    if (!profile) return undefined;
    const room = state.rooms.get(req.params.id);
    if (!hostOnly(res, room, profile)) return undefined;
    const body = bodyOf(req);
    if (typeof body.guest_controls === 'boolean') room.guest_controls = body.guest_controls;
    return { party: wire(room) };
  });

  router.post('/api/watch-parties/:id/kick', (req, res) => {
    const profile = actor(req, res);
    if (!profile) return undefined;
    const room = state.rooms.get(req.params.id);
    if (!hostOnly(res, room, profile)) return undefined;
    const body = bodyOf(req);
    const target = String(body.target_profile_id || '');
    room.members = room.members.filter((m) => m.profile_id !== target);
    if (body.ban === true && !room.banned.includes(target)) room.banned.push(target);
    events.emit('kicked', { party_id: room.id, profile_id: target, banned: body.ban === true });
    return { ok: true };
  });

  router.get('/api/watch-parties/:id/messages', (req, res) => {
    const profile = actor(req, res, true);
    if (!profile) return undefined;
    const room = state.rooms.get(req.params.id);
    if (!room) return fail(res, errors.not_found);
    const limit = Math.max(1, Number.parseInt(req.query.limit, 10) || 50);
    return { messages: room.messages.slice(-limit) };
  });

  router.post('/api/watch-parties/:id/messages/:messageId/report', (req, res) => {
    const profile = actor(req, res);
    if (!profile) return undefined;
    const room = state.rooms.get(req.params.id);
    if (!room) return fail(res, errors.not_found);
    if (!room.messages.some((m) => m.id === req.params.messageId)) return fail(res, errors.message_not_found);
    state.reports.push({ room_id: room.id, message_id: req.params.messageId, profile_id: profile.id });
    return { ok: true };
  });

  router.post('/api/watch-parties/:id/heartbeat', (req, res) => {
    const profile = actor(req, res);
    if (!profile) return undefined;
    const room = state.rooms.get(req.params.id);
    if (!room) return fail(res, errors.not_found);
    if (!room.members.some((m) => m.profile_id === profile.id)) return fail(res, errors.not_member);
    if (room.status !== 'playing') return fail(res, errors.not_started);
    if (state.minutes <= 0) return fail(res, errors.quota_exhausted);
    const seconds = Number.isInteger(bodyOf(req).seconds) ? bodyOf(req).seconds : 60;
    const charged = Math.min(state.minutes, Math.max(1, Math.round(seconds / 60)));
    state.minutes -= charged;
    return {
      charged_minutes: charged,
      minutes_remaining: state.minutes,
      minutes_limit: state.minutesLimit,
      quota_exhausted: state.minutes <= 0,
    };
  });

  router.control('GET', 'watch-parties', () => ({
    rooms: [...state.rooms.values()],
    reminders: Object.fromEntries([...state.reminders].map(([id, set]) => [id, [...set]])),
    reports: state.reports,
    minutes_remaining: state.minutes,
  }));

  router.control('POST', 'watch-parties/minutes', (req, res) => {
    const remaining = (req.body.json || {}).remaining;
    if (!Number.isInteger(remaining) || remaining < 0) {
      return sendJson(res, 400, { message: '"remaining" must be a whole number', error_code: 'bad_control' });
    }
    state.minutes = remaining;
    return { ok: true, minutes_remaining: state.minutes };
  });

  const controlBody = (req) => (req.body.json && typeof req.body.json === 'object' ? req.body.json : {});
  router.control('POST', 'watch-parties/socket', (req) => {
    const body = controlBody(req);
    for (const key of Object.keys(state.socket)) {
      if (body[key] !== undefined) state.socket[key] = body[key];
    }
    return { ok: true, socket: state.socket };
  });
  router.control('POST', 'watch-parties/drop', (req) => {
    const body = controlBody(req);
    events.emit('drop', body.profile_id ? String(body.profile_id) : null);
    return { ok: true };
  });
  router.control('POST', 'watch-parties/kick', (req) => {
    const body = controlBody(req);
    events.emit('kicked', { party_id: String(body.party_id || ''), profile_id: String(body.profile_id || ''), banned: body.banned === true });
    return { ok: true };
  });
  router.control('POST', 'watch-parties/end', (req) => {
    const body = controlBody(req);
    const room = state.rooms.get(String(body.party_id || ''));
    if (room) room.status = 'ended';
    let payload = {};
    if (typeof body.text === 'string') payload = body.text;
    else if (body.reason !== undefined) payload = { reason: body.reason };
    events.emit('ended', { party_id: String(body.party_id || ''), payload });
    return { ok: true };
  });

  // The demo members of a room: its members that are no profile of the
  // account, or two kept by the sandbox. Each round one posts, one reacts and
  // one buffers for a moment.
  const demoTexts = ['سلام! من هم رسیدم', 'این قسمت را خیلی دوست دارم', 'صدا برای شما هم خوب است؟', 'عالی بود 👌'];
  const demoEmoji = ['❤️', '😂', '🔥', '👏', '😮', '😢'];
  let demoRound = 0;
  const isAccountProfile = (id) => Boolean(context.profiles && context.profiles.find(id));
  const demoMembersOf = (room) => {
    let others = room.members.filter((m) => !isAccountProfile(m.profile_id));
    if (others.length === 0) {
      room.members.push({ profile_id: 'pf_demo_1', name: 'نگار', role: 'guest', online: true },
                        { profile_id: 'pf_demo_2', name: 'امید', role: 'guest', online: true });
      others = room.members.filter((m) => !isAccountProfile(m.profile_id));
    }
    for (const m of others) m.online = true;
    return others;
  };
  const activityRound = (room) => {
    const others = demoMembersOf(room);
    const round = demoRound++;
    const talker = others[round % others.length];
    const reactor = others[(round + 1) % others.length];
    const message = {
      id: `wpm_${room.id}_${room.messages.length + 1}`,
      profile_id: talker.profile_id,
      name: talker.name,
      body: demoTexts[round % demoTexts.length],
      created_at: new Date(now()).toISOString(),
    };
    room.messages.push(message);
    const reaction = {
      profile_id: reactor.profile_id, name: reactor.name, emoji: demoEmoji[round % demoEmoji.length], server_time_ms: now(),
    };
    talker.buffering = true;
    events.emit('activity', { partyId: room.id, message, reaction });
    events.emit('members', room.id);
    setTimeout(() => {
      talker.buffering = false;
      events.emit('members', room.id);
    }, 1500);
  };
  router.control('POST', 'watch-parties/activity', (req) => {
    const body = controlBody(req);
    const room = state.rooms.get(String(body.party_id || ''));
    if (!room || !running(room)) return { ok: false };
    activityRound(room);
    return { ok: true };
  });
  // The demo run: every room an account's profile is in, online, has a round
  // every few seconds.
  if (process.env.SANDBOX_DEMO_PARTY) {
    const timer = setInterval(() => {
      for (const room of state.rooms.values()) {
        if (running(room) && room.members.some((m) => m.online === true && isAccountProfile(m.profile_id))) activityRound(room);
      }
    }, 5000);
    timer.unref();
  }

  router.control('POST', 'watch-parties/member', (req) => {
    const body = controlBody(req);
    const room = state.rooms.get(String(body.party_id || ''));
    const profileId = String(body.profile_id || '');
    if (!room || !profileId) return { ok: false };
    let member = room.members.find((m) => m.profile_id === profileId);
    if (!member) {
      member = { profile_id: profileId, name: String(body.name || ''), role: 'guest', online: false };
      room.members.push(member);
    }
    if (body.host === true) {
      for (const m of room.members) m.role = 'guest';
      member.role = 'host';
      room.host_profile_id = profileId;
    }
    return { ok: true };
  });

  context.watchParties = {
    events,
    room: (id) => state.rooms.get(id) || null,
    knobs: () => state.socket,
    now,
    playback,
    syncOf,
    wire,
  };
};
