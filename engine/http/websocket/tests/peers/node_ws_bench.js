// Round trips of the npm ws client against an echo server: node node_ws_bench.js <url> <count>
// <bytes>. One message at a time, each sent when the echo of the last came back. Prints the
// elapsed milliseconds.
const WebSocket = require('ws');
const [url, count, bytes] = process.argv.slice(2);
const message = Buffer.alloc(Number(bytes), 0x61);
const ws = new WebSocket(url);
let left = Number(count);
let start = 0;
ws.on('open', () => {
  start = process.hrtime.bigint();
  ws.send(message);
});
ws.on('message', () => {
  if (--left === 0) {
    console.log(`${Number(process.hrtime.bigint() - start) / 1e6}`);
    ws.close();
    process.exit(0);
  }
  ws.send(message);
});
ws.on('error', (e) => {
  console.log(`error ${e.message}`);
  process.exit(1);
});
