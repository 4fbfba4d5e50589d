# python3-websockets echo server for the engine's WebSocket client. Prints its port, then one
# line per event: "msg text|binary <length> <md5>", "pong <hex payload>", "closed <code>"
# (the code of the close frame the client sent or answered with).
import asyncio, hashlib, sys
import websockets

async def handler(ws, path=None):
    try:
        async for message in ws:
            data = message.encode() if isinstance(message, str) else message
            kind = 'text' if isinstance(message, str) else 'binary'
            print('msg %s %d %s' % (kind, len(data), hashlib.md5(data).hexdigest()), flush=True)
            if message == 'ping-me':
                waiter = await ws.ping(b'abc')
                await waiter
                print('pong 616263', flush=True)
            elif message == 'close-me':
                await ws.close(4001, 'bye')
            else:
                await ws.send(message)
    except websockets.ConnectionClosed:
        pass
    print('closed %s' % ws.close_code, flush=True)

async def main():
    async with websockets.serve(handler, '127.0.0.1', 0, max_size=None, ping_interval=None) as server:
        print(server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Future()

asyncio.run(main())
