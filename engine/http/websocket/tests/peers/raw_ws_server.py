# A hand-written WebSocket server for what the real servers will not do, picked by the request
# path. Prints its port, then per event: "key <Sec-WebSocket-Key>", "frame op=<n> fin=<0|1>
# masked=<0|1> len=<n> data=<hex of up to 16 bytes>", "eof".
#   /ok          a correct handshake; text frames are echoed
#   /upper       "Upgrade: WEBSOCKET" and "Connection: keep-alive, UPGRADE"
#   /badaccept   a wrong Sec-WebSocket-Accept
#   /after101    a text frame "early" in the same write as the 101
#   /emptycont   "ab" in a first fragment, then an empty and an empty final continuation
#   /opcode3     a frame with the reserved opcode 3
#   /big64       a frame head announcing 2^32 payload bytes
#   /ping        a ping with the payload "pp"
#   /close       a close frame with status 4002
#   /silent      nothing after the handshake
import base64, hashlib, socket, struct, sys, threading

GUID = b'258EAFA5-E914-47DA-95CA-C5AB0DC85B11'

def out(text):
    sys.stdout.write(text + '\n')
    sys.stdout.flush()

def frame(op, payload=b'', fin=True):
    head = bytes([(0x80 if fin else 0) | op])
    n = len(payload)
    if n <= 125:
        head += bytes([n])
    elif n <= 0xFFFF:
        head += bytes([126]) + struct.pack('!H', n)
    else:
        head += bytes([127]) + struct.pack('!Q', n)
    return head + payload

def read_exact(c, n, buf):
    while len(buf[0]) < n:
        d = c.recv(65536)
        if not d:
            return None
        buf[0] += d
    data, buf[0] = buf[0][:n], buf[0][n:]
    return data

def serve(c):
    buf = [b'']
    while b'\r\n\r\n' not in buf[0]:
        d = c.recv(65536)
        if not d:
            return
        buf[0] += d
    head, buf[0] = buf[0].split(b'\r\n\r\n', 1)
    lines = head.decode('latin-1').split('\r\n')
    path = lines[0].split(' ')[1]
    headers = {}
    for line in lines[1:]:
        k, _, v = line.partition(':')
        headers[k.strip().lower()] = v.strip()
    key = headers.get('sec-websocket-key', '')
    out('key ' + key)
    accept = base64.b64encode(hashlib.sha1(key.encode() + GUID).digest()).decode()
    upgrade, connection = 'websocket', 'Upgrade'
    if path == '/badaccept':
        accept = base64.b64encode(b'x' * 20).decode()
    if path == '/upper':
        upgrade, connection = 'WEBSOCKET', 'keep-alive, UPGRADE'
    answer = ('HTTP/1.1 101 Switching Protocols\r\nUpgrade: %s\r\nConnection: %s\r\n'
              'Sec-WebSocket-Accept: %s\r\n\r\n' % (upgrade, connection, accept)).encode()
    if path == '/after101':
        answer += frame(1, b'early')
    c.sendall(answer)
    if path == '/emptycont':
        c.sendall(frame(1, b'ab', fin=False) + frame(0, b'', fin=False) + frame(0, b'', fin=True))
    elif path == '/opcode3':
        c.sendall(frame(3, b'x'))
    elif path == '/big64':
        c.sendall(bytes([0x82, 127]) + struct.pack('!Q', 1 << 32))
    elif path == '/ping':
        c.sendall(frame(9, b'pp'))
    elif path == '/close':
        c.sendall(frame(8, struct.pack('!H', 4002)))
    while True:
        h = read_exact(c, 2, buf)
        if h is None:
            out('eof')
            return
        op, fin, masked, n = h[0] & 0x0F, h[0] >> 7, h[1] >> 7, h[1] & 0x7F
        if n == 126:
            n = struct.unpack('!H', read_exact(c, 2, buf))[0]
        elif n == 127:
            n = struct.unpack('!Q', read_exact(c, 8, buf))[0]
        mask = read_exact(c, 4, buf) if masked else b'\0\0\0\0'
        data = bytearray(read_exact(c, n, buf) or b'')
        for i in range(len(data)):
            data[i] ^= mask[i % 4]
        out('frame op=%d fin=%d masked=%d len=%d data=%s' % (op, fin, masked, n, bytes(data[:16]).hex()))
        if op == 1 and path in ('/ok', '/upper'):
            c.sendall(frame(1, bytes(data)))
        if op == 8:
            if path != '/close':
                c.sendall(frame(8, bytes(data[:2])))
            c.close()
            out('eof')
            return

s = socket.socket()
s.bind(('127.0.0.1', 0))
s.listen(16)
out(str(s.getsockname()[1]))
while True:
    c, _ = s.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
