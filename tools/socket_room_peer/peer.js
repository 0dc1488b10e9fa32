// Stand-in room service for the socket room client's tests: a socket.io server on loopback that
// accepts room tokens and echoes enciphered requests. Prints "listening <port>" once ready.
//
//   node peer.js --port 0 --key <base64 key> --room R1 [--silent-token] [--refuse-connect]
//
// Requests (all payloads are {"res": Fast-enciphered JSON text}):
//   SendRoomToken {roomUID}  -> error null when roomUID is one of --room, else "403"
//   Echo {...}               -> result: the parameters
//   Fail {code}              -> error: code
//   Notify {event}           -> result "sent"; then emits <event> with {"res": enciphered {"hello":"world"}}
//                               and "Bare" with no data
//   Kick {}                  -> result "bye"; then disconnects the socket
'use strict';

const path = require('path');
const modules = process.env.SOCKET_PEER_MODULES;
const { Server } = require(modules ? path.join(modules, 'socket.io') : 'socket.io');

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}
const port = Number(option('--port', '0'));
const key = option('--key', '');
const rooms = new Set(args.filter((a, i) => args[i - 1] === '--room'));
const silentToken = args.includes('--silent-token');
const refuseConnect = args.includes('--refuse-connect');

// The per-byte rotation cipher keyed by the 3-bit halves of the key's Base64 digits.
const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
function half(i) {
  let h = Math.floor(i / 2);
  if (h >= key.length) h %= key.length;
  const idx = ALPHABET.indexOf(key[h]);
  const v = idx < 0 ? 255 : idx;
  return i % 2 === 0 ? v & 7 : (v >> 3) & 7;
}
function rotate(b, left) {
  left &= 7;
  return left === 0 ? b : ((b << left) | (b >> (8 - left))) & 0xff;
}
function encrypt(text) {
  const bytes = Buffer.from(text, 'utf8');
  for (let i = 0; i < bytes.length; i++) bytes[i] = rotate(bytes[i], half(i));
  return bytes.toString('base64');
}
function decrypt(text) {
  const bytes = Buffer.from(text, 'base64');
  for (let i = 0; i < bytes.length; i++) bytes[i] = rotate(bytes[i], 8 - half(i));
  return bytes.toString('utf8');
}
function unwrap(payload) {
  if (!payload || typeof payload.res !== 'string') return null;
  try { return JSON.parse(decrypt(payload.res)); } catch (e) { return null; }
}
function reply(ack, error, result) {
  if (typeof ack === 'function') ack({ res: encrypt(JSON.stringify({ error, result })) });
}

const io = new Server({ transports: ['websocket'] });
if (refuseConnect) io.use((socket, next) => next(new Error('refused by the test peer')));

io.on('connection', (socket) => {
  socket.on('SendRoomToken', (payload, ack) => {
    if (silentToken) return;
    const params = unwrap(payload);
    if (params && rooms.has(params.roomUID)) reply(ack, null, { roomUID: params.roomUID });
    else reply(ack, '403', null);
  });
  socket.on('Echo', (payload, ack) => reply(ack, null, unwrap(payload)));
  socket.on('Fail', (payload, ack) => {
    const params = unwrap(payload) || {};
    reply(ack, String(params.code || '500'), null);
  });
  socket.on('Notify', (payload, ack) => {
    const params = unwrap(payload) || {};
    reply(ack, null, 'sent');
    socket.emit(params.event || 'Notice', { res: encrypt(JSON.stringify({ hello: 'world' })) });
    socket.emit('Bare');
  });
  socket.on('Kick', (payload, ack) => {
    reply(ack, null, 'bye');
    setTimeout(() => socket.disconnect(true), 20);
  });
});

const httpServer = require('http').createServer();
io.attach(httpServer);
httpServer.listen(port, '127.0.0.1', () => {
  process.stdout.write('listening ' + httpServer.address().port + '\n');
});
// Ends with its parent: the tests close standard input when they are done.
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
