'use strict';

// The voice events of the party channel over the floor of
// routes/watch_party_voice.js:
//
//   "voice:ptt_start" {party_id, profile_id} -> ack {ok: true} and
//       "voice:ptt_active" {profile_id, name} to the room when the floor is
//       free (or already this member's); {error: "VOICE_FLOOR_BUSY"} while
//       another member holds it; {error: "VOICE_NOT_AVAILABLE"} outside a
//       private room or for a profile that is not a member
//   "voice:ptt_stop" -> the holder's floor freed, "voice:ptt_inactive"
//       {profile_id} to the room; a stop of someone not holding it changes
//       nothing
//   "voice:signal" -> to the socket of "to_profile_id" in the room, else to
//       the others of the room, with "from_profile_id" added
//   a holder's disconnect frees the floor as a stop does.

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Once per namespace: turns taken or ended by the controls reach the rooms.
function attachVoiceFloor(nsp, roomKey, floor) {
  floor.events.on('released', ({ partyId, profileId }) => {
    nsp.to(roomKey(partyId)).emit('voice:ptt_inactive', { profile_id: profileId });
  });
  floor.events.on('granted', ({ partyId, profileId, name }) => {
    nsp.to(roomKey(partyId)).emit('voice:ptt_active', { profile_id: profileId, name });
  });
}

// The voice events of one connection. `on` registers a handler (logging the
// event); `roomOf` and `memberOf` read the rooms; `joined` gives the room and
// profile this connection joined.
function voiceHandlers({ nsp, socket, on, roomKey, roomOf, memberOf, joined, floor }) {
  const release = (partyId, profileId) => {
    if (floor.holders.get(partyId) !== profileId) return;
    floor.holders.delete(partyId);
    nsp.to(roomKey(partyId)).emit('voice:ptt_inactive', { profile_id: profileId });
  };

  on('voice:ptt_start', async (payload, ack) => {
    const answer = typeof ack === 'function' ? ack : () => {};
    const room = roomOf(payload);
    const member = room ? memberOf(room, String(payload.profile_id || '')) : null;
    if (!member || room.visibility !== 'private') {
      answer({ error: 'VOICE_NOT_AVAILABLE' });
      return;
    }
    if (floor.withholdAck) return;
    if (floor.ackDelayMs > 0) await sleep(floor.ackDelayMs);
    const holder = floor.holders.get(room.id);
    if (holder !== undefined && holder !== member.profile_id) {
      answer({ error: 'VOICE_FLOOR_BUSY' });
      return;
    }
    floor.holders.set(room.id, member.profile_id);
    answer({ ok: true });
    nsp.to(roomKey(room.id)).emit('voice:ptt_active', { profile_id: member.profile_id, name: member.name });
  });

  on('voice:ptt_stop', (payload) => {
    const room = roomOf(payload);
    if (room) release(room.id, String(payload.profile_id || ''));
  });

  on('voice:signal', (payload) => {
    const room = roomOf(payload);
    const from = String(payload.profile_id || '');
    if (!room || !memberOf(room, from)) return;
    const relayed = { ...payload, from_profile_id: from };
    delete relayed.profile_id;
    const to = typeof payload.to_profile_id === 'string' ? payload.to_profile_id : '';
    if (to) {
      for (const other of nsp.sockets.values()) {
        if (other !== socket && other.data.profileId === to && other.rooms.has(roomKey(room.id))) {
          other.emit('voice:signal', relayed);
        }
      }
      return;
    }
    socket.to(roomKey(room.id)).emit('voice:signal', relayed);
  });

  socket.on('disconnect', () => {
    const current = joined();
    if (!current) return;
    const stillHere = [...nsp.sockets.values()].some((s) => s !== socket && s.data.profileId === current.profileId);
    if (!stillHere) release(current.partyId, current.profileId);
  });
}

module.exports = { attachVoiceFloor, voiceHandlers };
