# An HTTP/1.1 peer (python3 http.server) for the download, request and web-service tests: the
# answers nginx will not give. Prints its port first. Bodies are bytes (i * 7 + i // 256) & 0xFF
# of the size asked for, so a test can build the same bytes.
#
# GET  /ranged?size=N          Range honoured (206), Accept-Ranges, Content-Length
# GET  /ignore-range?size=N    always 200 with the whole body, Accept-Ranges
# GET  /drop?size=N&id=X       first request of id X: head and half the body, then the socket
#                              is cut; later ones as /ranged
# GET  /chunked?size=N         chunked, no length; Range honoured as 206 chunked
# GET  /chunked-drop?size=N&id=X   first request of id X: half the chunks, then cut
# GET  /close?size=N           no length, Connection: close, the body ends with the connection
# GET  /stall?size=N&id=X      first request of id X: head and half the body, then silence
# GET  /hang                   the request is read and never answered
# GET  /status?code=N          that status with a short body
# POST /echo                   200 with the request body; ?delay=ms waits first, ?code=N answers
#                              N, ?close=1 adds Connection: close, ?drop=X cuts the first one of
#                              X unanswered, ?hang=1 never answers
# GET  /log                    the POST bodies in arrival order ("path body"), one a line, then
#                              "ports=" with the client port of each POST and "most=" with the
#                              most POSTs under way at once
# GET  /getlog                 each GET before it, one a line: path, query and Range header,
#                              and the most GETs that were under way at once
import http.server, socketserver, threading, time, urllib.parse, socket

LOCK = threading.Lock()
SEEN = set()
POSTS = []
PORTS = []
GETS = []
ACTIVE = [0, 0]  # POSTs under way now, most
GET_ACTIVE = [0, 0]

def body(size):
    return bytes(((i * 7 + i // 256) & 0xFF) for i in range(size))

BODIES = {}
def cached(size):
    with LOCK:
        if size not in BODIES:
            BODIES[size] = body(size)
        return BODIES[size]

def first_time(key):
    with LOCK:
        if key in SEEN:
            return False
        SEEN.add(key)
        return True

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *a): pass

    def cut(self):
        # An orderly end of the connection in the middle of the body: what was written arrives.
        self.wfile.flush()
        self.connection.shutdown(socket.SHUT_RDWR)
        self.close_connection = True

    def range_start(self):
        r = self.headers.get('Range', '')
        if r.startswith('bytes=') and r.endswith('-'):
            return int(r[6:-1])
        return None

    def send_ranged(self, data, honour=True, half_then=None):
        start = self.range_start() if honour else None
        if start is not None and start >= len(data):
            self.send_response(416)
            self.send_header('Content-Range', 'bytes */%d' % len(data))
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        part = data[start:] if start is not None else data
        self.send_response(206 if start is not None else 200)
        if start is not None:
            self.send_header('Content-Range', 'bytes %d-%d/%d' % (start, len(data) - 1, len(data)))
        self.send_header('Accept-Ranges', 'bytes')
        self.send_header('Content-Length', str(len(part)))
        self.end_headers()
        if half_then is None:
            self.wfile.write(part)
            return
        self.wfile.write(part[:len(part) // 2])
        if half_then == 'cut':
            self.cut()
        else:
            self.wfile.flush()
            time.sleep(30)
            self.close_connection = True

    def send_chunked(self, data, cut_half=False):
        start = self.range_start()
        part = data[start:] if start is not None else data
        self.send_response(206 if start is not None else 200)
        if start is not None:
            self.send_header('Content-Range', 'bytes %d-%d/*' % (start, len(data) - 1))
        self.send_header('Accept-Ranges', 'bytes')
        self.send_header('Transfer-Encoding', 'chunked')
        self.end_headers()
        step = 4096
        for at in range(0, len(part), step):
            if cut_half and at >= len(part) // 2:
                self.cut()
                return
            piece = part[at:at + step]
            self.wfile.write(b'%x\r\n' % len(piece) + piece + b'\r\n')
        self.wfile.write(b'0\r\n\r\n')

    def do_GET(self):
        if self.path == '/getlog':
            with LOCK:
                text = ('\n'.join(GETS) + '\nmost=%d\n' % GET_ACTIVE[1]).encode('latin-1')
            self.send_response(200)
            self.send_header('Content-Length', str(len(text)))
            self.end_headers()
            self.wfile.write(text)
            return
        with LOCK:
            GETS.append('%s range=%s' % (self.path, self.headers.get('Range', '')))
            GET_ACTIVE[0] += 1
            GET_ACTIVE[1] = max(GET_ACTIVE[1], GET_ACTIVE[0])
        try:
            self.answer_get()
        finally:
            with LOCK:
                GET_ACTIVE[0] -= 1

    def answer_get(self):
        u = urllib.parse.urlparse(self.path)
        q = dict(urllib.parse.parse_qsl(u.query))
        size = int(q.get('size', '0'))
        key = u.path + q.get('id', '')
        if u.path == '/ranged':
            self.send_ranged(cached(size))
        elif u.path == '/ignore-range':
            self.send_ranged(cached(size), honour=False)
        elif u.path == '/drop':
            self.send_ranged(cached(size), half_then='cut' if first_time(key) else None)
        elif u.path == '/stall':
            self.send_ranged(cached(size), half_then='stall' if first_time(key) else None)
        elif u.path == '/chunked':
            self.send_chunked(cached(size))
        elif u.path == '/chunked-drop':
            self.send_chunked(cached(size), cut_half=first_time(key))
        elif u.path == '/close':
            self.send_response(200)
            self.send_header('Connection', 'close')
            self.end_headers()
            self.wfile.write(cached(size))
            self.close_connection = True
        elif u.path == '/hang':
            time.sleep(120)
            self.close_connection = True
        elif u.path == '/status':
            code = int(q.get('code', '500'))
            text = b'status %d' % code
            self.send_response(code)
            self.send_header('Content-Length', str(len(text)))
            self.end_headers()
            self.wfile.write(text)
        elif u.path == '/log':
            with LOCK:
                text = ('\n'.join(p.decode('latin-1') for p in POSTS) + '\nports=%s\nmost=%d\n' %
                        (','.join(str(p) for p in PORTS), ACTIVE[1])).encode('latin-1')
            self.send_response(200)
            self.send_header('Content-Length', str(len(text)))
            self.end_headers()
            self.wfile.write(text)
        else:
            self.send_response(404)
            self.send_header('Content-Length', '0')
            self.end_headers()

    def do_POST(self):
        u = urllib.parse.urlparse(self.path)
        q = dict(urllib.parse.parse_qsl(u.query))
        length = int(self.headers.get('Content-Length', '0'))
        data = self.rfile.read(length)
        if q.get('drop') and first_time(u.path + q['drop']):
            self.cut()
            return
        with LOCK:
            ACTIVE[0] += 1
            ACTIVE[1] = max(ACTIVE[1], ACTIVE[0])
            POSTS.append(u.path.encode() + b' ' + data)
            PORTS.append(self.client_address[1])
        try:
            if 'delay' in q:
                time.sleep(int(q['delay']) / 1000.0)
            if 'hang' in q:
                time.sleep(120)
            code = int(q.get('code', '200'))
            self.send_response(code)
            if q.get('close') == '1':
                self.send_header('Connection', 'close')
                self.close_connection = True
            self.send_header('Content-Length', str(len(data)))
            self.end_headers()
            self.wfile.write(data)
        finally:
            with LOCK:
                ACTIVE[0] -= 1

class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

import sys
s = Server(('127.0.0.1', int(sys.argv[1]) if len(sys.argv) > 1 else 0), Handler)
print(s.server_address[1], flush=True)
s.serve_forever()
