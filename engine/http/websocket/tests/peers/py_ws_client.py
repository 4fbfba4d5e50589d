# python3-websockets client for the engine's acceptor: connects to the URL given as argument,
# sends a text, a binary message of 100000 bytes and one of 2 * 16364 bytes, expects each echoed
# (the bytes, as a binary message),
# pings with a payload, then closes with 1000. Prints "echo ok <n>" per echoed message,
# "pong ok", "closed <code>" and "done".
import asyncio, sys
import websockets

async def main():
    async with websockets.connect(sys.argv[1], max_size=None, ping_interval=None) as ws:
        messages = ['hello from python', bytes((i * 13) & 0xFF for i in range(100000)),
                    bytes((i * 7) & 0xFF for i in range(2 * 16364))]
        for m in messages:
            await ws.send(m)
            back = await asyncio.wait_for(ws.recv(), 10)
            # The engine's echo answers in binary messages: the bytes must match.
            raw = lambda x: x.encode() if isinstance(x, str) else x
            print('echo %s %d' % ('ok' if raw(back) == raw(m) else 'WRONG', len(m)), flush=True)
        waiter = await ws.ping(b'xyz')
        await asyncio.wait_for(waiter, 10)
        print('pong ok', flush=True)
        await ws.close(1000, 'done')
        print('closed %s' % ws.close_code, flush=True)
    print('done', flush=True)

asyncio.run(main())
