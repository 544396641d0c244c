'use strict';

const { attachVoiceFloor, voiceHandlers } = require('../lib/voice_floor');

// The party's live channel, namespace "/watch-party", over the rooms of
// routes/watch_parties.js. A connection needs a valid access token in its
// auth object ({"token"}), checked as the REST bearer is; a stale or unknown
// one is refused with a connect error. Every event received goes to the
// base's request log as {"method": "EVENT", "path": "/watch-party/<event>",
// "body": {"json": payload}, "ack": whether an acknowledgement was asked}.
//
//   "party:join" {party_id, profile_id} (ack {ok}) -> "sync:snapshot" to the
//       joiner, "party:members" {members, member_count, online_count} to the
//       room
//   "presence:ping"; "presence:playback_enter" / "presence:playback_leave"
//       and "presence:buffering" / "presence:buffering_clear" ->
//       "party:members" (on leave also "presence:playback_left"
//       {profile_id, name} to the others)
//   "sync:play", "sync:pause", "sync:seek" {position_ms, is_playing?} from
//       the host (or anyone with guest controls) -> "sync:state" to the room;
//       "sync:rate" {playback_rate, position_ms, is_playing} -> "sync:rate"
//   "chat:send" {body} (slow mode) -> "chat:message" {id, profile_id, name,
//       body, created_at} to the room, kept for the REST history
//   "reaction:send" {emoji, reaction_key?} -> to the room with profile_id,
//       name, server_time_ms
//   "time:ping" (ack {server_time_ms})
//   "voice:ptt_start", "voice:ptt_stop", "voice:signal": the floor of a
//       private room, one holder at a time (lib/voice_floor.js)
//
// The switches (clock offset, time:ping answer, stalled join, dropped
// transports, kick and end) are the route module's controls; the floor's
// (late or withheld acknowledgement, a turn ended) are
// routes/watch_party_voice.js's.
//
// A second namespace, "/socket-test", serves the Socket.IO client's own
// tests: "echo" (emitted back), "ack" (acknowledged with its arguments),
// "slow-ack" {delay_ms} (acknowledged late), "ask" {event} (the server emits
// the event asking an ack and emits "answered" with the answer), "drop"
// (the transport closed under the client) and an auth {"refuse": true}
// refused with a connect error.
module.exports = function attach(io, context) {
  const parties = context.watchParties;
  const floor = context.watchPartyVoice;
  if (!parties || !floor) return;
  const nsp = io.of('/watch-party');
  const roomKey = (partyId) => `party:${partyId}`;
  attachVoiceFloor(nsp, roomKey, floor);

  const logEvent = (event, payload, ack) => {
    context.base.log.push({
      time: new Date().toISOString(),
      scheme: 'socket',
      method: 'EVENT',
      path: `/watch-party/${event}`,
      event,
      query: {},
      headers: {},
      body: { json: payload === undefined ? null : payload },
      ack,
    });
  };

  nsp.use((socket, next) => {
    const token = socket.handshake.auth && socket.handshake.auth.token;
    const who = context.auth.check({ headers: { authorization: token ? `Bearer ${token}` : '' } });
    if (!who.userId) return next(new Error(who.error_code || 'AUTH_REQUIRED'));
    return next();
  });

  const memberOf = (room, profileId) => room.members.find((m) => m.profile_id === profileId) || null;
  const membersPayload = (room) => {
    const members = room.members.map((m) => ({
      profile_id: m.profile_id,
      name: m.name,
      role: m.role,
      avatar_id: m.avatar_id,
      is_online: m.online === true,
      is_buffering: m.buffering === true,
      is_in_playback: m.in_playback === true,
    }));
    return { members, member_count: members.length, online_count: members.filter((m) => m.is_online).length };
  };
  const broadcastMembers = (room) => nsp.to(roomKey(room.id)).emit('party:members', membersPayload(room));

  const mayControl = (room, profileId) => room.host_profile_id === profileId || room.guest_controls === true;

  nsp.on('connection', (socket) => {
    // The room and profile this connection joined.
    let joined = null;
    const current = () => (joined ? parties.room(joined.partyId) : null);
    socket.data.profileId = null;

    const on = (event, handler) => {
      socket.on(event, (...args) => {
        const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
        const payload = args[0];
        logEvent(event, payload, ack !== null);
        handler(payload && typeof payload === 'object' ? payload : {}, ack);
      });
    };
    const roomOfPayload = (payload) => {
      const room = parties.room(String(payload.party_id || ''));
      return room && room.status !== 'ended' ? room : null;
    };

    on('party:join', (payload, ack) => {
      const room = roomOfPayload(payload);
      const profileId = String(payload.profile_id || '');
      const member = room ? memberOf(room, profileId) : null;
      if (!member) {
        if (ack && !parties.knobs().stall_join) ack({ ok: false, error: 'WATCH_PARTY_NOT_MEMBER' });
        return;
      }
      joined = { partyId: room.id, profileId };
      socket.data.profileId = profileId;
      socket.join(roomKey(room.id));
      member.online = true;
      if (ack && !parties.knobs().stall_join) ack({ ok: true });
      socket.emit('sync:snapshot', parties.syncOf(room));
      broadcastMembers(room);
    });

    on('presence:ping', () => {});

    const presence = (change) => (payload) => {
      const room = current();
      const member = room ? memberOf(room, joined.profileId) : null;
      if (!member) return;
      change(member, room);
      broadcastMembers(room);
    };
    on('presence:playback_enter', presence((member) => { member.in_playback = true; }));
    on('presence:playback_leave', presence((member) => {
      member.in_playback = false;
      socket.to(roomKey(joined.partyId)).emit('presence:playback_left', { profile_id: member.profile_id, name: member.name });
    }));
    on('presence:buffering', presence((member) => { member.buffering = true; }));
    on('presence:buffering_clear', presence((member) => { member.buffering = false; }));

    // A playback command of a controlling member: the room's snapshot moves
    // to the sent position at the server's now.
    const command = (apply, eventOut) => (payload) => {
      const room = roomOfPayload(payload);
      const profileId = String(payload.profile_id || '');
      if (!room || !memberOf(room, profileId) || !mayControl(room, profileId)) return;
      const p = parties.playback(room);
      if (Number.isFinite(payload.position_ms)) p.position_ms = Math.max(0, Math.trunc(payload.position_ms));
      else if (Number.isFinite(payload.position_sec)) p.position_ms = Math.max(0, Math.trunc(payload.position_sec)) * 1000;
      apply(room, payload, p);
      room.position_sec = Math.trunc(p.position_ms / 1000);
      if (room.status === 'playing' || room.status === 'paused') room.status = room.is_playing ? 'playing' : 'paused';
      p.anchor_ms = parties.now();
      p.seq += 1;
      nsp.to(roomKey(room.id)).emit(eventOut, parties.syncOf(room));
    };
    on('sync:play', command((room) => { room.is_playing = true; }, 'sync:state'));
    on('sync:pause', command((room) => { room.is_playing = false; }, 'sync:state'));
    on('sync:seek', command((room, payload) => {
      if (typeof payload.is_playing === 'boolean') room.is_playing = payload.is_playing;
    }, 'sync:state'));
    on('sync:rate', command((room, payload, p) => {
      if (Number.isFinite(payload.playback_rate) && payload.playback_rate > 0) p.rate = payload.playback_rate;
      if (typeof payload.is_playing === 'boolean') room.is_playing = payload.is_playing;
    }, 'sync:rate'));

    on('chat:send', (payload) => {
      const room = roomOfPayload(payload);
      const member = room ? memberOf(room, String(payload.profile_id || '')) : null;
      const body = typeof payload.body === 'string' ? payload.body.trim() : '';
      if (!member || !body) return;
      const slowMs = (room.chat_slow_mode_sec || 0) * 1000;
      if (slowMs > 0 && member.last_chat_ms && Date.now() - member.last_chat_ms < slowMs) return;
      member.last_chat_ms = Date.now();
      const message = {
        id: `wpm_${room.id}_${room.messages.length + 1}`,
        profile_id: member.profile_id,
        name: member.name,
        body,
        created_at: new Date(parties.now()).toISOString(),
      };
      room.messages.push(message);
      nsp.to(roomKey(room.id)).emit('chat:message', message);
    });

    on('reaction:send', (payload) => {
      const room = roomOfPayload(payload);
      const member = room ? memberOf(room, String(payload.profile_id || '')) : null;
      if (!member) return;
      const reaction = {
        profile_id: member.profile_id,
        name: member.name,
        emoji: typeof payload.emoji === 'string' ? payload.emoji : '',
        server_time_ms: parties.now(),
      };
      if (typeof payload.reaction_key === 'string') reaction.reaction_key = payload.reaction_key;
      nsp.to(roomKey(room.id)).emit('reaction:send', reaction);
    });

    on('time:ping', (payload, ack) => {
      if (!ack) return;
      const knobs = parties.knobs();
      const answer = () => {
        const time = { server_time_ms: parties.now() };
        if (knobs.time_ping_form === 'list') ack([time]);
        else if (knobs.time_ping_form === 'missing') ack({ ok: true });
        else ack(time);
      };
      if (knobs.time_ping_delay_ms > 0) setTimeout(answer, knobs.time_ping_delay_ms);
      else answer();
    });

    voiceHandlers({ nsp, socket, on, roomKey, roomOf: roomOfPayload, memberOf, joined: () => joined, floor });

    socket.on('disconnect', () => {
      const room = current();
      const member = room ? memberOf(room, joined.profileId) : null;
      if (!member) return;
      const stillHere = [...nsp.sockets.values()].some((s) => s !== socket && s.data.profileId === member.profile_id);
      if (stillHere) return;
      member.online = false;
      member.in_playback = false;
      member.buffering = false;
      broadcastMembers(room);
    });
  });

  const onState = (room) => nsp.to(roomKey(room.id)).emit('sync:state', parties.syncOf(room));
  const onKicked = ({ party_id: partyId, profile_id: profileId, banned }) => {
    nsp.to(roomKey(partyId)).emit('party:kicked', { profile_id: profileId, banned });
  };
  const onEnded = ({ party_id: partyId, payload }) => nsp.to(roomKey(partyId)).emit('party:ended', payload);
  // The transports close under the clients, as a lost network would close
  // them: the clients come back by themselves.
  const onDrop = (profileId) => {
    for (const socket of nsp.sockets.values()) {
      if (profileId === null || socket.data.profileId === profileId) socket.conn.close();
    }
  };
  // A round of the demo members (routes/watch_parties.js makes it).
  parties.events.on('activity', ({ partyId, message, reaction }) => {
    nsp.to(roomKey(partyId)).emit('chat:message', message);
    nsp.to(roomKey(partyId)).emit('reaction:send', reaction);
  });
  parties.events.on('members', (partyId) => {
    const room = parties.room(partyId);
    if (room) broadcastMembers(room);
  });

  parties.events.on('state', onState);
  parties.events.on('kicked', onKicked);
  parties.events.on('ended', onEnded);
  parties.events.on('drop', onDrop);

  const test = io.of('/socket-test');
  test.use((socket, next) => {
    const auth = socket.handshake.auth || {};
    if (auth.refuse === true) return next(new Error('REFUSED'));
    return next();
  });
  test.on('connection', (socket) => {
    socket.on('echo', (...args) => socket.emit('echo', ...args));
    socket.on('ack', (...args) => {
      const ack = args.pop();
      if (typeof ack === 'function') ack(...args);
    });
    socket.on('slow-ack', (payload, ack) => {
      if (typeof ack === 'function') setTimeout(() => ack({ late: true }), (payload && payload.delay_ms) || 1000);
    });
    socket.on('ask', (payload) => {
      socket.timeout(5000).emit((payload && payload.event) || 'question', { asked: true }, (error, answer) => {
        socket.emit('answered', error ? { error: String(error.message || error) } : answer);
      });
    });
    socket.on('drop', () => socket.conn.close());
  });
};
