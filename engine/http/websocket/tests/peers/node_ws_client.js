// npm ws client for the engine's acceptor: node node_ws_client.js <url> <protocolVersion 8|13>.
// Sends a text, a binary message of 100000 bytes and one of 2 * 16364 bytes, expects each
// echoed, pings with a payload, closes with 1000. Prints "echo ok <n>", "pong ok", "closed
// <code>" and "done".
const WebSocket = require('ws');
const [url, version] = process.argv.slice(2);
const ws = new WebSocket(url, { protocolVersion: Number(version), maxPayload: 0 });
const messages = [
  'hello from node',
  Buffer.from(Array.from({ length: 100000 }, (_, i) => (i * 13) & 0xff)),
  Buffer.from(Array.from({ length: 2 * 16364 }, (_, i) => (i * 7) & 0xff)),
];
let next = 0;
function sendNext() {
  if (next < messages.length) {
    ws.send(messages[next]);
    return;
  }
  ws.ping(Buffer.from('xyz'));
}
ws.on('open', sendNext);
ws.on('message', (data, isBinary) => {
  const sent = messages[next];
  // The engine's echo answers in binary messages: the bytes must match.
  const same = Buffer.from(sent).equals(data);
  console.log(`echo ${same ? 'ok' : 'WRONG'} ${sent.length}`);
  next += 1;
  sendNext();
});
ws.on('pong', (data) => {
  console.log(data.toString() === 'xyz' ? 'pong ok' : 'pong WRONG');
  ws.close(1000, 'done');
});
ws.on('close', (code) => {
  console.log(`closed ${code}`);
  console.log('done');
  process.exit(0);
});
ws.on('error', (e) => {
  console.log(`error ${e.message}`);
  process.exit(1);
});
setTimeout(() => {
  console.log('timeout');
  process.exit(1);
}, 20000);
