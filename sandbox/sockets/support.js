'use strict';

// The support chat's real-time channel, namespace "/support" (see
// routes/support.js). A connection needs a valid access token in its auth
// object ({"token"}). "ticket:join" {"ticket_id"} and "ticket:join_active"
// {} are acknowledged, the latter with {"ticket_id"}; joined sockets get
// "message:new" {"message"} for every new message of the ticket and
// "ticket:updated" {"ticket"} when its status changes. Every join is kept
// (GET /__sandbox/support/joins).
module.exports = function attach(io, context) {
  const support = context.support;
  if (!support) return;
  const nsp = io.of('/support');
  const room = () => `ticket:${support.ticketId()}`;

  nsp.use((socket, next) => {
    const token = socket.handshake.auth && socket.handshake.auth.token;
    const who = context.auth.check({ headers: { authorization: token ? `Bearer ${token}` : '' } });
    if (!who.userId) return next(new Error(who.error_code || 'AUTH_REQUIRED'));
    return next();
  });

  nsp.on('connection', (socket) => {
    support.sockets().add(socket.id);
    socket.on('disconnect', () => support.sockets().delete(socket.id));
    socket.on('ticket:join', (payload, ack) => {
      support.joins().push({ base: context.base.name, event: 'ticket:join', ticket_id: payload && payload.ticket_id });
      socket.join(room());
      if (typeof ack === 'function') ack({ ok: true, ticket_id: support.ticketId() });
    });
    socket.on('ticket:join_active', (payload, ack) => {
      support.joins().push({ base: context.base.name, event: 'ticket:join_active' });
      socket.join(room());
      if (typeof ack === 'function') ack({ ok: true, ticket_id: support.ticketId() });
    });
  });

  support.events.on('message', (message) => nsp.to(room()).emit('message:new', { message }));
  support.events.on('ticket', (ticket) => nsp.to(room()).emit('ticket:updated', { ticket }));
  support.events.on('raw', ({ event, payload }) => nsp.to(room()).emit(event, payload));
  // The connections drop under the sockets, as a network failure would:
  // the clients reconnect by themselves.
  support.events.on('drop', () => {
    for (const socket of nsp.sockets.values()) socket.conn.close();
  });
};
