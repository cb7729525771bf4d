#!/usr/bin/env python3
"""Runs a program in an 80x25 pseudo-terminal and measures the terminal front
end: time from start to the first full screen, and the bytes written when one
key changes one cell.  Usage: pty_probe.py PROGRAM"""
import fcntl, os, pty, select, struct, sys, termios, time

program = sys.argv[1]
env = dict(os.environ, TERM="xterm-256color", COLORTERM="truecolor", GRAFOLIN_DEMO="echo")

start = time.monotonic()
pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(sys.stdout.fileno(), termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.execve(program, [program], env)

def read_for(seconds, until=None):
    data = b""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], max(0, end - time.monotonic()))
        if not ready:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
        if until is not None and until in data:
            return data, time.monotonic()
    return data, time.monotonic()

# The first screen is drawn in one write; it is complete once its last text
# (on row 10, drawn after row 8's) and the cursor shape have arrived.
screen, shown = read_for(5, until="\u00bfListo?".encode())
rest, _ = read_for(0.3)
print(f"start-up to first screen: {(shown - start) * 1000:.1f} ms (target < 50 ms)")

sizes = []
for key in b"abcdefghij":
    os.write(fd, bytes([key]))
    out, _ = read_for(0.15)
    sizes.append(len(out))
print(f"bytes written for a one-cell change: {max(sizes)} max, {min(sizes)} min over {len(sizes)} keys (target < 64)")
os.write(fd, b"q")
read_for(0.5)
os.waitpid(pid, 0)
