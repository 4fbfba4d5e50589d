# The web portal and file server of the launch tests, on two free loopback ports: plain HTTP
# and HTTPS with the test authority's certificate. It prints the HTTP port, then "tls=PORT",
# then one line per request it handled.
#   argv: folder [cert key]
# The folder holds "expected" (the event-parameter request body the portal accepts), "reply"
# (its answer; @HTTP@ and @HTTPS@ become the two base addresses) and the files it serves under
# /files/. POST /portal checks the body (400 "bad body" otherwise); POST /silent reads the
# request and never answers.
import http.server
import os
import socketserver
import ssl
import sys
import threading
import time

folder = sys.argv[1]
bases = {}


def read(name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        if self.path == "/silent":
            print("silent", flush=True)
            time.sleep(3600)
            return
        if body != read("expected"):
            print("bad body " + body.decode("utf-8", "replace"), flush=True)
            self.answer(400, b"bad body")
            return
        print("portal ok", flush=True)
        reply = read("reply").replace(b"@HTTP@", bases["http"].encode()).replace(b"@HTTPS@", bases["https"].encode())
        self.answer(200, reply)

    def do_GET(self):
        name = self.path[len("/files/"):] if self.path.startswith("/files/") else ""
        path = os.path.join(folder, name)
        if not name or "/" in name or not os.path.isfile(path):
            self.answer(404, b"missing")
            return
        print("get " + name, flush=True)
        self.answer(200, read(name))


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


plain = Server(("127.0.0.1", 0), Handler)
secure = Server(("127.0.0.1", 0), Handler)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
bases["http"] = "http://127.0.0.1:%d" % plain.server_address[1]
bases["https"] = "https://127.0.0.1:%d" % secure.server_address[1]
threading.Thread(target=secure.serve_forever, daemon=True).start()
print(plain.server_address[1], flush=True)
print("tls=%d" % secure.server_address[1], flush=True)
plain.serve_forever()
