# A loopback HTTP server that answers one request with a 100 MB body sent a few kilobytes at a time:
# a download that is still running when the test stops it. Prints its port, ends within a minute.
import socket, time, sys
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 0)); s.listen(4)
print(s.getsockname()[1], flush=True)
deadline = time.time() + 60
c, _ = s.accept()
c.recv(65536)
c.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\nContent-Type: application/zip\r\n\r\n")
while time.time() < deadline:
    try: c.sendall(b"x" * 4096)
    except OSError: break
    time.sleep(0.05)
