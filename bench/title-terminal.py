#!/usr/bin/env python3
"""Graphic screens in an 80x25 tmux pane (block symbols with text), in one run:
  - bytes written for the welcome title screen's first picture and for its
    whole animation (revolve and scatter, ended by itself), with the number of
    frames, the median bytes per frame and the CPU while it animates;
  - bytes written for the instructions screen that follows, and the CPU and
    wake-ups while it waits for Enter (nothing moves there).
Every graphics frame the terminal front end writes starts by hiding the
cursor, so the piped output is cut into frames there.
Usage: bench/title-terminal.py [BUILD_DIR] [TERM]   (default: build, tmux-256color)"""
import os, statistics, subprocess, sys, tempfile, time

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
import benchlib as b  # noqa: E402

build = b.build_dir(sys.argv)
term = sys.argv[2] if len(sys.argv) > 2 else "tmux-256color"
b.ensure_packages("tmux")
tutor = os.path.join(build, "bin", "tutor")
work, course = b.course_copy(build)
out = os.path.join(work, "pane.out")
open(out, "w").close()
socket = f"grafolin-title-{os.getpid()}"
fd, pidfile = tempfile.mkstemp()
os.close(fd)
tmux = ["tmux", "-L", socket, "-f", "/dev/null"]
# The tutor starts once the pipe is in place, so its first byte is counted.
shell = f"sleep 0.5; echo $$ > {pidfile}; cd {course} && exec env TERM={term} {tutor} --display=terminal"
subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "sh", "-c", shell], check=True)
subprocess.run(tmux + ["pipe-pane", "-o", f"cat >> {out}"], check=True)
try:
    pid = None
    for _ in range(100):
        with open(pidfile) as f:
            text = f.read().strip()
        if text:
            pid = int(text)
            break
        time.sleep(0.05)
    if pid is None:
        sys.exit("the tutor did not start")

    def screen():
        return subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True, text=True).stdout

    def entries():
        """How often the pane was cleared for a graphic screen so far."""
        with open(out, "rb") as f:
            return f.read().count(b"\x1b[?25l" + clear)

    # The welcome title screen animates for about 30 s and then gives way to
    # the instructions, which wait for Enter: the second graphic screen.
    # terminfo's clear, less the scroll-back erase that tput adds to it
    clear = subprocess.run(["tput", "-T", term, "clear"], capture_output=True).stdout.replace(b"\x1b[3J", b"")
    while entries() < 1:
        time.sleep(0.01)
    c0, w0, t0 = b.cpu_ns(pid), b.wakeups(pid), time.monotonic()
    end = time.monotonic() + 90
    while time.monotonic() < end and entries() < 2:
        time.sleep(0.05)
    animation = time.monotonic() - t0
    cpu = (b.cpu_ns(pid) - c0) / 1e9 / animation * 100
    wakes = (b.wakeups(pid) - w0) / animation
    time.sleep(1.0)
    with open(out, "rb") as f:
        data = f.read()
    welcome, _, rest = data.partition(b"\x1b[?25l" + clear)
    title, _, instructions = rest.partition(b"\x1b[?25l" + clear)
    # Each frame starts by hiding the cursor; the text screen between the
    # two pictures belongs to the last frame of the title.
    sizes = [len(f) + 6 for f in (clear + title).split(b"\x1b[?25l")]
    instructions = len(instructions) + 6 + len(clear)
    idle_cpu, idle_wakes = b.idle(pid, 10.0)
    print(f"Graphic screens in an 80x25 tmux pane, TERM={term}:")
    print(f"  welcome title screen: first picture {sizes[0] if sizes else 0} bytes; whole animation "
          f"{sum(sizes) + len(welcome)} bytes in {len(sizes)} frames over {animation:.1f} s")
    if sizes:
        print(f"  bytes per frame: median {statistics.median(sizes):.0f}, "
              f"after the first: median {statistics.median(sizes[1:] or [0]):.0f}, largest {max(sizes)}")
    print(f"  CPU while the title screen animates: {cpu:.2f}% of a core, {wakes:.1f} wake-ups/s")
    print(f"  instructions screen: {instructions} bytes; waiting for Enter: {idle_cpu:.3f}% of a core, "
          f"{idle_wakes:.1f} wake-ups/s")
    words = screen()
    print("  instructions as the pane shows them (capture-pane -p):")
    for line in words.splitlines():
        if line.strip(" ▀▄▌▐█▖▗▘▝▙▛▜▟▚▞▔▁▂▃▅▆▇▎▊━┃┏┓┗┛┣┫┳┻╋╸╹╺╻╱╲"):
            print("   |" + line)
finally:
    subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL)
    os.unlink(pidfile)
