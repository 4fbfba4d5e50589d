# The load balancer and data-centre endpoints of the server-selection tests: a python3
# http.server on each host given (all on one port), printing the port first and then one line
# "GET host path" per request it reads, so that a test can assert on the request log.
#   argv: [port [host,host,...]]   (defaults: a free port on 127.0.0.1)
# Commands on standard input, each answered with "ok <command>" once in force:
#   hold KEY          requests whose key is KEY wait for a release
#   release KEY       lets the requests waiting now answer (later ones wait again)
#   free KEY          ends the hold
#   status KEY CODE   requests with that key answer CODE
#   answer CODE B64   queues one answer (status and Base64 body) for the next scripted request
#   answer hold -     the next scripted request is read and never answered
# Scripted requests: those below /albcmd/ (the load balancer), /nodes/ (the upload node pick)
# and /gifts/ (the gifts, tips and praise service).
# The key of a request is the NAME of /dc/NAME... and /delay/MS/NAME, otherwise its host.
# /delay/MS/NAME answers after MS ms; scripted requests without a queued answer wait for one.
import base64
import http.server
import socketserver
import sys
import threading
import time

lock = threading.Condition()
held = set()
tickets = {}  # key: requests that have come while held
served = {}   # key: how many of them may answer
statuses = {}
answers = []


def say(line):
    with lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def lines():
    # Started by the tests' peer launcher, whose own watcher reads standard input and queues
    # the lines; run by hand, the stub reads them itself.
    if "COMMANDS" not in globals():
        yield from sys.stdin
        return
    while True:
        EVENT.wait()
        EVENT.clear()
        while COMMANDS:
            yield COMMANDS.pop(0)


def commands():
    for line in lines():
        parts = line.split()
        if not parts:
            continue
        with lock:
            if parts[0] == "hold":
                held.add(parts[1])
            elif parts[0] == "release":
                served[parts[1]] = tickets.get(parts[1], 0)
            elif parts[0] == "free":
                held.discard(parts[1])
            elif parts[0] == "status":
                statuses[parts[1]] = int(parts[2])
            elif parts[0] == "answer":
                if parts[1] == "hold":
                    answers.append(None)
                else:
                    answers.append((int(parts[1]), base64.b64decode(parts[2]) if len(parts) > 2 else b""))
            lock.notify_all()
        say("ok " + line.strip())


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body):
        try:
            self.send_response(status)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
        except OSError:
            pass  # the client gave up on this request
        self.close_connection = True

    def do_GET(self):
        host = self.server.server_address[0]
        say("GET %s %s" % (host, self.path))
        parts = self.path.split("?")[0].split("/")
        if self.path.startswith(("/albcmd/", "/nodes/", "/gifts/")):
            with lock:
                lock.wait_for(lambda: answers, timeout=60)
                reply = answers.pop(0) if answers else (503, b"no answer queued")
            if reply is None:
                time.sleep(3600)
                return
            self.answer(reply[0], reply[1])
            return
        key = host
        if len(parts) > 2 and parts[1] == "dc":
            key = parts[2]
        elif len(parts) > 3 and parts[1] == "delay":
            key = parts[3]
            time.sleep(int(parts[2]) / 1000.0)
        with lock:
            if key in held:
                ticket = tickets.get(key, 0)
                tickets[key] = ticket + 1
                lock.wait_for(lambda: key not in held or served.get(key, 0) > ticket, timeout=60)
            status = statuses.get(key, 200)
        self.answer(status, b"ok " + key.encode())


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64  # many probes connect at once


port = int(sys.argv[1]) if len(sys.argv) > 1 else 0
hosts = sys.argv[2].split(",") if len(sys.argv) > 2 else ["127.0.0.1"]
servers = []
for host in hosts:
    servers.append(Server((host, port), Handler))
    port = servers[-1].server_address[1]
for server in servers:
    threading.Thread(target=server.serve_forever, daemon=True).start()
threading.Thread(target=commands, daemon=True).start()
say(str(port))
while True:
    time.sleep(3600)
