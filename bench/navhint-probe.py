#!/usr/bin/env python3
"""Measures navhint in an 80x25 pseudo-terminal.

  navhint-probe.py idle NAVHINT
      CPU used over 10 s while the banner is active and the shell idle (from
      /proc/PID/stat), the wake-ups per second (context switches of all its
      threads, /proc/PID/task/*/status) and the bytes navhint writes per
      second, then and after Esc while nothing changes.
  navhint-probe.py throughput NAVHINT [MEGABYTES]
      Time for `cat` of a text file (50 MB by default) shown through navhint,
      through tmux and straight to the terminal, and the tmux/navhint ratio.
"""
import fcntl, os, pty, select, shutil, struct, subprocess, sys, tempfile, termios, time

WINDOW = 10.0


def spawn(argv, env):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(sys.stdout.fileno(), termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execvpe(argv[0], argv, env)
    return pid, fd


def drain(fd, seconds, until=None):
    """Reads for `seconds` (or until `until` appears); returns the bytes."""
    data = bytearray()
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
        if until is not None and until in data:
            break
    return bytes(data)


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def wakeups(pid):
    """Context switches of every thread of `pid` so far: each is a wake-up."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


def idle(navhint):
    env = dict(os.environ, SHELL="/bin/sh", PS1="$ ", TERM="xterm-256color")
    env.pop("NAVHINT_LEVEL", None)
    pid, fd = spawn([navhint], env)
    drain(fd, 5, until="empezar".encode())
    drain(fd, 1.0)
    hz = os.sysconf("SC_CLK_TCK")
    t0, w0 = cpu_ticks(pid), wakeups(pid)
    active_bytes = len(drain(fd, WINDOW))
    t1, w1 = cpu_ticks(pid), wakeups(pid)
    os.write(fd, b"\x1b")
    drain(fd, 1.0)
    t2, w2 = cpu_ticks(pid), wakeups(pid)
    silent_bytes = len(drain(fd, WINDOW))
    t3, w3 = cpu_ticks(pid), wakeups(pid)
    os.write(fd, b"\x03")
    drain(fd, 0.5)
    os.write(fd, b"exit\r")
    drain(fd, 3)
    os.waitpid(pid, 0)
    print(f"CPU, banner active, shell idle: {(t1 - t0) / hz / WINDOW * 100:.2f}% of a core "
          f"over {WINDOW:.0f} s (target < 1%)")
    print(f"CPU after Esc, idle:            {(t3 - t2) / hz / WINDOW * 100:.2f}% of a core")
    print(f"wake-ups per second, banner active, shell idle: {(w1 - w0) / WINDOW:.1f} (target <= 1)")
    print(f"wake-ups per second after Esc, idle:            {(w3 - w2) / WINDOW:.1f} (target <= 1)")
    print(f"bytes written per second, banner active and nothing changing: {active_bytes / WINDOW:.1f}")
    print(f"bytes written per second after Esc, nothing changing:         "
          f"{silent_bytes / WINDOW:.1f} (target 0)")
    if shutil.which("tmux"):
        tmux_idle(env)


def tmux_idle(env):
    """The peer: a tmux server with an idle shell, in the same kind of pty."""
    socket = f"navhint-bench-idle-{os.getpid()}"
    env = dict(env)
    env.pop("TMUX", None)
    pid, fd = spawn(["tmux", "-L", socket, "-f", "/dev/null", "new-session", "/bin/sh"], env)
    try:
        drain(fd, 2.0)
        server = int(subprocess.run(["tmux", "-L", socket, "display", "-p", "#{pid}"],
                                    capture_output=True, text=True).stdout.strip())
        hz = os.sysconf("SC_CLK_TCK")
        t0, w0 = cpu_ticks(server), wakeups(server)
        drain(fd, WINDOW)
        t1, w1 = cpu_ticks(server), wakeups(server)
        print(f"tmux server, shell idle (peer):  {(t1 - t0) / hz / WINDOW * 100:.2f}% of a core, "
              f"{(w1 - w0) / WINDOW:.1f} wake-ups per second")
    finally:
        subprocess.run(["tmux", "-L", socket, "kill-server"], stderr=subprocess.DEVNULL)
        os.waitpid(pid, 0)


def timed_run(argv, env):
    start = time.monotonic()
    pid, fd = spawn(argv, env)
    total = 0
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        total += len(chunk)
    _, _, usage = os.wait4(pid, 0)
    return time.monotonic() - start, total, usage.ru_utime + usage.ru_stime


def throughput(navhint, megabytes):
    work = tempfile.mkdtemp(prefix="navhint-bench-")
    try:
        text = os.path.join(work, "big.txt")
        words = ("el perro de San Roque no tiene rabo porque Ramon Rodriguez se lo ha "
                 "robado y cuando vuelva a verlo le dira que lo devuelva").split()
        with open(text, "wb") as f:
            written, n = 0, 0
            while written < megabytes * 1000000:
                # Lines of varied length and content, as a log or a listing.
                k = 4 + n % 11
                line = f"{n:8d} " + " ".join(words[(n * 7 + i) % len(words)] for i in range(k)) + "\n"
                data = line.encode()
                f.write(data)
                written += len(data)
                n += 1
        size = os.path.getsize(text)
        runner = os.path.join(work, "cat-and-leave")
        with open(runner, "w") as f:
            f.write(f"#!/bin/sh\ncat '{text}'\n")
        os.chmod(runner, 0o755)
        env = dict(os.environ, TERM="xterm-256color")
        env.pop("TMUX", None)
        env.pop("NAVHINT_LEVEL", None)

        runs = {}
        runs["direct"] = timed_run(["cat", text], env)
        runs["navhint"] = timed_run([navhint], dict(env, SHELL=runner))
        if shutil.which("tmux"):
            socket = f"navhint-bench-{os.getpid()}"
            runs["tmux"] = timed_run(["tmux", "-L", socket, "-f", "/dev/null", "new-session", runner], env)
            subprocess.run(["tmux", "-L", socket, "kill-server"], stderr=subprocess.DEVNULL)
        mb = size / 1e6
        for name, (seconds, shown, cpu) in runs.items():
            print(f"cat of {mb:.0f} MB {name:>8}: {seconds:6.2f} s = {mb / seconds:7.1f} MB/s, "
                  f"CPU {cpu:5.2f} s ({shown} bytes reached the terminal)")
        if "tmux" in runs:
            ratio = runs["tmux"][0] / runs["navhint"][0]
            print(f"navhint vs tmux: {ratio:.2f}x as fast (target >= 1)")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in ("idle", "throughput"):
        print(__doc__)
        sys.exit(2)
    if sys.argv[1] == "idle":
        idle(sys.argv[2])
    else:
        throughput(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 50)
