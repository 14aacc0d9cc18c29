# A loopback HTTP server whose paths each break one bound of an exchange, byte by byte as scripted:
# silence, headers that trickle, a body that trickles or never ends, headers past their bound, a
# gzip bomb, a download that starts fast and turns slow, and one slow but healthy download. A
# second port listens with a full queue and never accepts: a connection to it waits for ever.
#
# Prints "PORT QUEUE_PORT" once both listen; serves every connection on a thread of its own and ends
# after two minutes, or when killed. Only 127.0.0.1.
import socket
import socketserver
import sys
import threading
import time
import zlib

DEADLINE = time.time() + 120


def gzip_of_zeros(size):
    z = zlib.compressobj(9, zlib.DEFLATED, 31)
    block = bytes(1 << 20)
    out = [z.compress(block) for _ in range(size >> 20)]
    out.append(z.flush())
    return b"".join(out)


# 64 MiB of zeros in about 64 KiB: far past a hundred times what came over the line.
BOMB = gzip_of_zeros(64 << 20)
HEALTHY = bytes((i * 7) % 251 for i in range(16000))


class Gone(Exception):
    pass


class Answer(socketserver.BaseRequestHandler):
    def send(self, data):
        if time.time() > DEADLINE:
            raise Gone()
        try:
            self.request.sendall(data)
        except OSError:
            raise Gone()

    def pause(self, seconds):
        time.sleep(seconds)

    def trickle(self, head, pieces, piece, every):
        self.send(head)
        for _ in range(pieces):
            self.send(piece)
            self.pause(every)

    def handle(self):
        request = b""
        while b"\r\n\r\n" not in request:
            data = self.request.recv(65536)
            if not data:
                return
            request += data
        path = request.split(b" ", 2)[1].decode("latin-1")
        try:
            self.answer(path)
        except Gone:
            pass

    def answer(self, path):
        # A pack's address and a page's name the same script.
        name = path[:-4] if path.endswith(".zip") else path
        ok = b"HTTP/1.1 200 OK\r\n"
        if name == "/silent":
            # Connected, and not a byte back.
            while self.request.recv(65536):
                pass
        elif name == "/headers-byte-by-byte":
            for byte in ok + b"Content-Length: 10\r\nX-Pad: " + b"h" * 100:
                self.send(bytes([byte]))
                self.pause(0.3)
        elif name == "/header-lines":
            self.send(ok)
            for i in range(100):
                self.send(b"X-Line-%d: waiting\r\n" % i)
                self.pause(0.7)
        elif name == "/body-byte-by-byte":
            self.trickle(ok + b"Content-Length: 1000000\r\n\r\n", 1000, b"b", 0.7)
        elif name == "/slow-body":
            # 100 bytes every 300 ms: a third of the floor rate of the tests.
            self.trickle(ok + b"Content-Length: 100000000\r\n\r\n", 1000, b"s" * 100, 0.3)
        elif name == "/fast-then-slow":
            # Half a megabyte at once, which the download has written before the line slows down.
            self.send(ok + b"Content-Length: 100000000\r\n\r\n" + b"f" * (512 << 10))
            self.trickle(b"", 1000, b"s" * 100, 0.3)
        elif name == "/endless":
            self.send(ok + b"Content-Type: text/html\r\n\r\n")
            block = b"e" * (1 << 16)
            while True:
                self.send(block)
        elif name == "/megabyte-header-line":
            self.send(ok + b"X-Pad: " + b"h" * (1 << 20) + b"\r\nContent-Length: 2\r\n\r\nok")
        elif name == "/endless-header-line":
            self.send(ok + b"X-Pad: ")
            block = b"h" * (1 << 16)
            while True:
                self.send(block)
        elif name == "/thousand-header-lines":
            lines = b"".join(b"X-Line-%d: %s\r\n" % (1000 + i, b"l" * 86) for i in range(1000))
            self.send(ok + lines + b"Content-Length: 2\r\n\r\nok")
        elif name == "/headers-within-bound":
            self.send(ok + b"X-Pad: " + b"w" * 60000 + b"\r\nContent-Length: 2\r\n\r\nok")
        elif name == "/bomb":
            head = ok + b"Content-Encoding: gzip\r\nContent-Length: %d\r\n\r\n" % len(BOMB)
            self.send(head + BOMB)
        elif name == "/healthy-slow":
            # 4000 bytes a second for four seconds: longer than the page wait and than a floor wait,
            # always above the floor rate.
            self.send(ok + b"Content-Length: %d\r\n\r\n" % len(HEALTHY))
            for at in range(0, len(HEALTHY), 1000):
                self.send(HEALTHY[at : at + 1000])
                self.pause(0.25)
        else:
            self.send(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def full_queue():
    # A listener with no room in its queue, filled by connections of its own that it never accepts:
    # the system drops every further SYN, so a client's connect waits until it gives up.
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(0)
    fillers = []
    for _ in range(4):
        s = socket.socket()
        s.setblocking(False)
        try:
            s.connect(listener.getsockname())
        except BlockingIOError:
            pass
        fillers.append(s)
    return listener, fillers


server = Server(("127.0.0.1", 0), Answer)
queue, fillers = full_queue()
threading.Thread(target=server.serve_forever, daemon=True).start()
print(server.server_address[1], queue.getsockname()[1], flush=True)
while time.time() < DEADLINE:
    time.sleep(1)
sys.exit(0)
