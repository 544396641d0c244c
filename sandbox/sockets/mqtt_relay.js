'use strict';

const net = require('net');
const { WebSocketServer } = require('ws');

// A WebSocket relay at "/mqtt" (subprotocol "mqtt") to the broker's TCP port
// that a test names (POST /__sandbox/push/relay): Debian's mosquitto opens no
// WebSocket listener, so the client's WebSocket road reaches the real broker
// through here. Each WebSocket is one TCP connection; binary frames pass
// both ways unchanged.
module.exports = function attach(io, context) {
  const server = io.httpServer;
  if (!server || !context.push) return;
  const relay = new WebSocketServer({
    noServer: true,
    handleProtocols: (protocols) => (protocols.has('mqtt') ? 'mqtt' : false),
  });
  server.on('upgrade', (req, socket, head) => {
    const path = (req.url || '').split('?')[0];
    if (path !== '/mqtt') return;
    const port = context.push.relayPort;
    if (!port) {
      socket.end('HTTP/1.1 503 Service Unavailable\r\n\r\n');
      return;
    }
    relay.handleUpgrade(req, socket, head, (ws) => {
      const broker = net.connect(port, '127.0.0.1');
      broker.on('data', (chunk) => ws.readyState === ws.OPEN && ws.send(chunk));
      broker.on('close', () => ws.close());
      broker.on('error', () => ws.terminate());
      ws.on('message', (data) => broker.write(data));
      ws.on('close', () => broker.end());
      ws.on('error', () => broker.destroy());
    });
  });
};
