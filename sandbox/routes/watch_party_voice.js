'use strict';

const { EventEmitter } = require('events');
const { sendJson } = require('../lib/base');

// The push-to-talk floor of the party rooms, kept here for the live channel
// (sockets/watch_party.js, through lib/voice_floor.js): one holder per room.
//
//   GET  /__sandbox/watch-parties/voice -> {"holders": {party id: profile id},
//        "ack_delay_ms", "withhold_ack"}
//   POST /__sandbox/watch-parties/voice {"ack_delay_ms"?, "withhold_ack"?}
//        -> the "voice:ptt_start" acknowledgement comes late, or never (the
//        client's 5 s limit runs out; the floor is not taken)
//   POST /__sandbox/watch-parties/voice/end-turn {"party_id"} -> the holder's
//        turn ends: "voice:ptt_inactive" to the room
//   POST /__sandbox/watch-parties/voice/take-turn {"party_id", "profile_id"} ->
//        that member of the room takes the free floor: "voice:ptt_active"
//        {profile_id, name} to the room, as a granted "voice:ptt_start" does
//
// The ICE configuration (GET /api/watch-parties/ice-config) names loopback
// addresses only; an empty list or a late answer are scripted answers of that
// path: {"path", "json": {"ice_servers": []}} or {"path", "delay_ms": 9000,
// "json": ...}.
module.exports = function register(router, context) {
  const events = new EventEmitter();
  events.setMaxListeners(0);
  const floor = {
    holders: new Map(),
    ackDelayMs: 0,
    withholdAck: false,
    events,
  };
  router.onReset(() => {
    floor.holders.clear();
    floor.ackDelayMs = 0;
    floor.withholdAck = false;
  });
  context.watchPartyVoice = floor;

  const bodyOf = (req) => (req.body.json && typeof req.body.json === 'object' ? req.body.json : {});
  router.control('GET', 'watch-parties/voice', () => ({
    holders: Object.fromEntries(floor.holders),
    ack_delay_ms: floor.ackDelayMs,
    withhold_ack: floor.withholdAck,
  }));
  router.control('POST', 'watch-parties/voice', (req, res) => {
    const body = bodyOf(req);
    if (body.ack_delay_ms !== undefined) {
      if (!Number.isInteger(body.ack_delay_ms) || body.ack_delay_ms < 0) {
        return sendJson(res, 400, { message: '"ack_delay_ms" must be a whole number', error_code: 'bad_control' });
      }
      floor.ackDelayMs = body.ack_delay_ms;
    }
    if (body.withhold_ack !== undefined) floor.withholdAck = body.withhold_ack === true;
    return { ok: true, ack_delay_ms: floor.ackDelayMs, withhold_ack: floor.withholdAck };
  });
  router.control('POST', 'watch-parties/voice/end-turn', (req) => {
    const partyId = String(bodyOf(req).party_id || '');
    const holder = floor.holders.get(partyId);
    if (holder === undefined) return { ok: false };
    floor.holders.delete(partyId);
    events.emit('released', { partyId, profileId: holder });
    return { ok: true, profile_id: holder };
  });
  router.control('POST', 'watch-parties/voice/take-turn', (req, res) => {
    const body = bodyOf(req);
    const partyId = String(body.party_id || '');
    const profileId = String(body.profile_id || '');
    const room = context.watchParties ? context.watchParties.room(partyId) : null;
    const member = room ? room.members.find((m) => m.profile_id === profileId) : null;
    if (!member) {
      return sendJson(res, 404, { message: 'no such member of the room', error_code: 'bad_control' });
    }
    const holder = floor.holders.get(partyId);
    if (holder !== undefined && holder !== profileId) return { ok: false, profile_id: holder };
    floor.holders.set(partyId, profileId);
    events.emit('granted', { partyId, profileId, name: member.name });
    return { ok: true, profile_id: profileId };
  });
};
