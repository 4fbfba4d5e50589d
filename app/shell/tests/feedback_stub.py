# The feedback file and message services as the shell's tests need them: one HTTP server on a
# free loopback port (printed first; HTTPS when a certificate and key follow the constant as
# argv 2 and 3) that takes POSTs with the query ver, check, fid, fsize and
# range. It checks the check digest (upper-case MD5 of fid and the shared constant, argv 1), the
# size and the "Range" header against the body, answers 500 for a file ID holding "fail" and 200
# "ok" otherwise, and prints one line per request:
#   <path> fid=<fid> fsize=<fsize> range=<range> header=<Range> check=<ok|bad> ver=<ver>
#   body=<md5 of body> host=<every Host header, joined by ','>
# Standard library only.
import hashlib
import http.server
import ssl
import sys
import urllib.parse

constant = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def do_POST(self):
        parts = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(parts.query, keep_blank_values=True))
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length) if length else b''
        fid = query.get('fid', '')
        wanted = hashlib.md5((fid + constant).encode()).hexdigest().upper()
        check = 'ok' if query.get('check') == wanted else 'bad'
        header = self.headers.get('Range', '')
        hosts = ','.join(self.headers.get_all('Host') or [])
        print('%s fid=%s fsize=%s range=%s header=%s check=%s ver=%s body=%s host=%s' % (
            parts.path, fid, query.get('fsize'), query.get('range'), header, check, query.get('ver'),
            hashlib.md5(body).hexdigest(), hosts), flush=True)
        status = 500 if 'fail' in fid else 200
        answer = b'ok' if status == 200 else b'failed'
        self.send_response(status)
        self.send_header('Content-Length', str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
