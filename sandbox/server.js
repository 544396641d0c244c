'use strict';

// The local stand-in for the Orvanta service.
//
//   node sandbox/server.js [--port 0] [--bases 1] [--tls-dir DIR] [--state-file FILE]
//                          [--media-cache DIR]
//
// Every base listens on 127.0.0.1: plain HTTP on its own port (the first one
// on --port, 0 = any free port), and over HTTPS as well when --tls-dir holds
// server.pem and server.key. Bases are named A, B, C, ...; each has its own
// request log and scripted answers (see lib/base.js for the control surface
// under /__sandbox/). Routes live in routes/*.js, one module per area;
// Socket.IO namespaces in sockets/*.js. Test media (an HLS clip, subtitles,
// posters) is made at start when the cache has none for this data (see
// lib/media.js); scripts/sandbox makes it before it starts the server.

const fs = require('fs');
const http = require('http');
const https = require('https');
const path = require('path');
const { Server: SocketServer } = require('socket.io');

const { Router } = require('./lib/router');
const { Base } = require('./lib/base');
const { DemoData } = require('./lib/data');
const { ensureMedia } = require('./lib/media');

const HOST = '127.0.0.1';

function parseArgs(argv) {
  const options = { port: 0, bases: 1, tlsDir: null, stateFile: null, mediaCache: undefined };
  for (let i = 0; i < argv.length; ++i) {
    const arg = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${arg} needs a value`);
      return argv[++i];
    };
    if (arg === '--port') options.port = Number(value());
    else if (arg === '--bases') options.bases = Number(value());
    else if (arg === '--tls-dir') options.tlsDir = value();
    else if (arg === '--state-file') options.stateFile = value();
    else if (arg === '--media-cache') options.mediaCache = value();
    else throw new Error(`unknown argument ${arg}`);
  }
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) throw new Error('--port must be 0..65535');
  if (!Number.isInteger(options.bases) || options.bases < 1 || options.bases > 26) throw new Error('--bases must be 1..26');
  return options;
}

function loadModules(dir) {
  if (!fs.existsSync(dir)) return [];
  return fs
    .readdirSync(dir)
    .filter((file) => file.endsWith('.js'))
    .sort()
    .map((file) => require(path.join(dir, file)));
}

function listen(server, port) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, HOST, () => {
      server.off('error', reject);
      resolve(server.address().port);
    });
  });
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  const data = new DemoData();
  const router = new Router();
  const media = await ensureMedia({ cacheRoot: options.mediaCache, data });
  // Route modules share this object; some of them add helpers to it for the
  // others (auth, profiles, subscription).
  const context = { data, mediaDir: media.dir };
  for (const register of loadModules(path.join(__dirname, 'routes'))) register(router, context);
  const socketModules = loadModules(path.join(__dirname, 'sockets'));

  let tls = null;
  if (options.tlsDir) {
    tls = {
      cert: fs.readFileSync(path.join(options.tlsDir, 'server.pem')),
      key: fs.readFileSync(path.join(options.tlsDir, 'server.key')),
    };
  }

  const servers = [];
  const state = { pid: process.pid, bases: [] };
  // Every base's URLs, for answers that name another base.
  context.bases = state.bases;
  for (let i = 0; i < options.bases; ++i) {
    const base = new Base(String.fromCharCode(65 + i), router, data);
    const listeners = [['http', http.createServer((req, res) => base.handle(req, res, 'http'))]];
    if (tls) listeners.push(['https', https.createServer(tls, (req, res) => base.handle(req, res, 'https'))]);
    for (const [scheme, server] of listeners) {
      const wanted = scheme === 'http' && options.port !== 0 ? options.port + i : 0;
      const port = await listen(server, wanted);
      base.urls[scheme] = `${scheme}://${HOST}:${port}`;
      const io = new SocketServer(server, { path: '/socket.io', cors: { origin: '*' } });
      for (const attach of socketModules) attach(io, { ...context, base });
      servers.push(server);
    }
    state.bases.push({ name: base.name, url: base.urls.http, https_url: base.urls.https || null });
  }
  state.url = state.bases[0].url;
  state.https_url = state.bases[0].https_url;
  state.ca = options.tlsDir ? path.resolve(options.tlsDir, 'ca.pem') : null;

  const text = JSON.stringify(state);
  if (options.stateFile) {
    const temporary = `${options.stateFile}.tmp`;
    fs.writeFileSync(temporary, text);
    fs.renameSync(temporary, options.stateFile);
  }
  console.log(`sandbox ready ${text}`);

  const stop = () => {
    for (const server of servers) {
      server.closeAllConnections?.();
      server.close();
    }
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);

  // A server that refuses connections, on demand: SIGUSR1 closes every
  // listener (and the connections kept alive), SIGUSR2 opens them again on
  // the same ports. Each answers on stdout once done, for the log.
  // While refusing, a timer keeps the process alive: it has no listener then.
  const ports = servers.map((server) => server.address().port);
  let refusing = null;
  process.on('SIGUSR1', () => {
    refusing ??= setInterval(() => {}, 60000);
    for (const server of servers) {
      if (!server.listening) continue;
      server.close();
      server.closeAllConnections?.();
    }
    console.log('sandbox refusing connections');
  });
  process.on('SIGUSR2', async () => {
    clearInterval(refusing);
    refusing = null;
    await Promise.all(servers.map((server, i) => (server.listening ? null : listen(server, ports[i]))));
    console.log('sandbox accepting connections');
  });
}

main().catch((error) => {
  console.error(`sandbox: ${error.message}`);
  process.exit(1);
});
