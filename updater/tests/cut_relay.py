# A TCP relay on a free loopback port (printed first) to 127.0.0.1:<upstream>: the first
# connection that carries <cut> bytes from the server to the client is cut there, both ways
# (connections that end before, such as a small file's, pass whole); once one was cut, all pass
# whole. Python 3 standard library only.
import socket
import sys
import threading

upstream = int(sys.argv[1])
cut = int(sys.argv[2])
state = {"cut": False}
lock = threading.Lock()

listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(16)
print(listener.getsockname()[1], flush=True)


def pump(source, sink, limit):
    sent = 0
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            if limit is not None and sent + len(data) >= limit:
                with lock:
                    cutting = not state["cut"]
                    state["cut"] = True
                if cutting:
                    sink.sendall(data[: limit - sent])
                    print("cut", flush=True)
                    break
                limit = None
            sink.sendall(data)
            sent += len(data)
    except OSError:
        pass
    for s in (source, sink):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        s.close()


while True:
    client, _ = listener.accept()
    server = socket.create_connection(("127.0.0.1", upstream))
    with lock:
        limit = None if state["cut"] else cut
    threading.Thread(target=pump, args=(client, server, None), daemon=True).start()
    threading.Thread(target=pump, args=(server, client, limit), daemon=True).start()
