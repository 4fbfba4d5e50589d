# The meeting web page's roll-call push address for the room's tests, on two free loopback
# ports: plain HTTP and HTTPS with the test authority's certificate. It prints the HTTP port,
# then "tls=PORT", then one line per request: "POST <scheme> <path and query> <body in Base64>",
# and answers 200 "ok".
#   argv: [cert key]
import base64
import http.server
import socketserver
import ssl
import sys
import threading


def handler(scheme):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            print("POST %s %s %s" % (scheme, self.path, base64.b64encode(body).decode()), flush=True)
            self.send_response(200)
            self.send_header("Content-Length", "2")
            self.end_headers()
            self.wfile.write(b"ok")

    return Handler


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


plain = Server(("127.0.0.1", 0), handler("http"))
secure = Server(("127.0.0.1", 0), handler("https"))
if len(sys.argv) > 2:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
threading.Thread(target=secure.serve_forever, daemon=True).start()
print(plain.server_address[1], flush=True)
print("tls=%d" % secure.server_address[1], flush=True)
plain.serve_forever()
