// npm ws echo server for the engine's WebSocket client. Prints its port, then per event:
// "msg text|binary <length> <md5>", "closed <code>"; with the argument "quiet" it only echoes.
const { WebSocketServer } = require('ws');
const crypto = require('crypto');
const server = new WebSocketServer({ host: '127.0.0.1', port: 0, maxPayload: 0 }, () => {
  console.log(server.address().port);
});
const quiet = process.argv[2] === 'quiet';
server.on('connection', (ws) => {
  ws.on('message', (data, isBinary) => {
    if (quiet) return ws.send(data, { binary: isBinary });
    const md5 = crypto.createHash('md5').update(data).digest('hex');
    console.log(`msg ${isBinary ? 'binary' : 'text'} ${data.length} ${md5}`);
    ws.send(data, { binary: isBinary });
  });
  ws.on('close', (code) => quiet || console.log(`closed ${code}`));
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
