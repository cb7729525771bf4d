"""Helpers of the benchmarks beside a typing tutor: the programs under test in
tmux, under Xvfb or in a pseudo-terminal, their CPU time and peak memory, and
the way to the tutor's first blank."""
import fcntl, os, pty, select, shutil, struct, subprocess, sys, tempfile, termios, time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def build_dir(argv):
    build = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(ROOT, "build"))
    tutor = os.path.join(build, "bin", "tutor")
    if not os.access(tutor, os.X_OK):
        sys.exit(f"no {tutor}: build first (cmake --build {build})")
    return build


def ensure_packages(*packages):
    """Installs the Debian packages a benchmark compares against (not part of the build)."""
    missing = [p for p in packages if subprocess.run(
        ["dpkg-query", "-W", "-f=${Status}", p], capture_output=True, text=True).stdout.find("install ok installed") < 0]
    if not missing:
        return
    run = [] if os.geteuid() == 0 else ["sudo", "-n"]
    print(f"installing {' '.join(missing)} for the comparison", flush=True)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(run + ["apt-get", "install", "-y", "-qq"] + missing, check=True, env=env,
                   stdout=subprocess.DEVNULL)


def course_copy(build):
    """A scratch working folder holding the build's course, so that nothing is written into it."""
    work = tempfile.mkdtemp(prefix="grafolin-bench-")
    shutil.copytree(os.path.join(build, "course"), os.path.join(work, "course"))
    return work, os.path.join(work, "course")


def first_answer(course, count):
    """The keys that answer the first `count` blanks of exercise 1 correctly."""
    with open(os.path.join(course, "GF_EXA.DAT"), "rb") as f:
        record = f.read(553)
    solution = record[42:42 + record[41]]
    keys = [bytes([c]).decode("latin-1") for c in solution[:count]]
    if any(k.lower() == "r" or ord(k) == 0xFC for k in keys):
        sys.exit("exercise 1 asks for r: the one-key answer does not apply")
    return keys


def cpu_ns(pid):
    """CPU time of every thread of the process, in nanoseconds."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def wakeups(pid):
    """Voluntary context switches of every thread: how often it woke to wait again."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def idle(pid, seconds):
    """(% of a core, wake-ups a second) over `seconds`."""
    c0, w0 = cpu_ns(pid), wakeups(pid)
    time.sleep(seconds)
    return (cpu_ns(pid) - c0) / 1e9 / seconds * 100, (wakeups(pid) - w0) / seconds


class Tmux:
    """One program in an 80x25 tmux pane of a private server."""

    def __init__(self, command, cwd, env=None):
        self.socket = f"grafolin-bench-{os.getpid()}-{time.monotonic_ns()}"
        fd, self.pidfile = tempfile.mkstemp()
        os.close(fd)
        envs = " ".join(f"{k}={v}" for k, v in (env or {}).items())
        shell = f"echo $$ > {self.pidfile}; cd {cwd} && exec env TERM=tmux-256color {envs} {command}"
        subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25",
                        "sh", "-c", shell], check=True)
        self.pid = None
        for _ in range(100):
            with open(self.pidfile) as f:
                text = f.read().strip()
            if text:
                self.pid = int(text)
                break
            time.sleep(0.05)

    def keys(self, *keys):
        subprocess.run(["tmux", "-L", self.socket, "send-keys"] + list(keys), check=True)

    def screen(self):
        return subprocess.run(["tmux", "-L", self.socket, "capture-pane", "-p"], capture_output=True,
                              text=True).stdout

    def pipe(self, path):
        subprocess.run(["tmux", "-L", self.socket, "pipe-pane", "-o", f"cat >> {path}"], check=True)

    def unpipe(self):
        subprocess.run(["tmux", "-L", self.socket, "pipe-pane"], check=True)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)
        os.unlink(self.pidfile)


def at_first_blank(screen):
    return "F2 Graba" in screen and "Ayuda" in screen and "_" in screen


def reach_first_blank(press, screen, limit=90):
    """Presses Enter until the first exercise page waits at its first blank (Enter
    there is refused, so extra presses change nothing)."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        press()
        time.sleep(0.5)
        if at_first_blank(screen()):
            time.sleep(1.0)
            return True
    return False


class Xvfb:
    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                     pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        self.display = ":" + number.decode().strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class Pty:
    """A program in an 80x25 pseudo-terminal."""

    def __init__(self, argv, cwd, env=None):
        self.start = time.monotonic()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(cwd)
            os.execvpe(argv[0], argv, dict(os.environ, TERM="xterm-256color", **(env or {})))

    def first_screen(self, gap=0.02, limit=10.0):
        """Seconds until the first screen is written: the end of the first burst of
        output that draws a screen (the first gap of `gap` s after 500 bytes)."""
        total = 0
        last = None
        end = time.monotonic() + limit
        while time.monotonic() < end:
            ready, _, _ = select.select([self.fd], [], [], gap if total >= 500 else limit)
            if not ready:
                return last
            data = os.read(self.fd, 65536)
            if not data:
                return last
            total += len(data)
            last = time.monotonic() - self.start
        return last

    def send(self, data):
        os.write(self.fd, data)

    def close(self):
        try:
            os.kill(self.pid, 9)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)
