#!/usr/bin/env python3
"""CPU used while waiting for a key, over the same seconds each, side by side:
the tutor in a terminal (tmux) at its first blank, the tutor's window under
Xvfb at its first blank, GNU Typist at its menu (tmux), and `cat` blocked on
a read (the floor). Also the peak memory (VmHWM) of each when measured.
Usage: bench/idle-beside-gtypist.py [BUILD_DIR] [SECONDS]   (default: build, 10)"""
import os, shutil, subprocess, sys, time

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
import benchlib as b  # noqa: E402

build = b.build_dir(sys.argv)
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
b.ensure_packages("gtypist", "tmux", "xvfb", "xdotool")
tutor = os.path.join(build, "bin", "tutor")
work, course = b.course_copy(build)
results = []  # (name, % of a core, wake-ups a second, peak KiB)
shot = "(none)"


def in_tmux(name, command, cwd, prepare=None, env=None):
    t = b.Tmux(command, cwd, env)
    try:
        if prepare and not prepare(t):
            print(f"{name}: never reached the state to measure", file=sys.stderr)
            return
        time.sleep(2)
        results.append((name, *b.idle(t.pid, seconds), b.peak_rss_kib(t.pid)))
    finally:
        t.close()


def to_first_blank(t):
    return b.reach_first_blank(lambda: t.keys("Enter"), t.screen)


in_tmux("cat blocked on a read", "cat", work)
in_tmux("gtypist at its menu", "gtypist", work)
in_tmux("tutor, terminal, first blank", tutor + " --display=terminal", course, prepare=to_first_blank)

# The window: keys go through the X server. Enter takes it past the welcome,
# its message and exercise 1's title to the first blank, where Enter is
# refused; a screenshot is kept to check the state measured.
xvfb = b.Xvfb()
try:
    env = dict(os.environ, DISPLAY=xvfb.display, SDL_AUDIODRIVER="dummy")
    app = subprocess.Popen([tutor, "--display=window"], cwd=course, env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = ""
    for _ in range(100):
        window = subprocess.run(["xdotool", "search", "--pid", str(app.pid)], env=env, capture_output=True,
                                text=True).stdout.split()
        if window:
            break
        time.sleep(0.1)
    if window:
        # Welcome title, its message, exercise 1's title, then the page; more
        # Enter presses are refused at a blank.
        for _ in range(16):
            subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], env=env, stderr=subprocess.DEVNULL)
            subprocess.run(["xdotool", "key", "Return"], env=env)
            time.sleep(0.6)
        time.sleep(2)
        shot = "/tmp/grafolin-bench-window.png"
        subprocess.run(["import", "-window", "root", shot], env=env, stderr=subprocess.DEVNULL)
        results.append(("tutor, window (Xvfb), first blank", *b.idle(app.pid, seconds), b.peak_rss_kib(app.pid)))
    else:
        print("tutor, window: no window appeared", file=sys.stderr)
    app.kill()
    app.wait()
finally:
    xvfb.close()

typist = next((r for r in results if r[0].startswith("gtypist")), None)
print(f"CPU while waiting for a key, {seconds:.0f} s each (cat blocked on a read is the floor):")
print(f"  {'':36s} {'% of a core':>12s} {'wake-ups/s':>11s} {'peak RSS':>10s}")
for name, pct, wakes, rss in results:
    ratio = ""
    if typist and typist[1] > 0:
        ratio = f"  {pct / typist[1]:.1f}x gtypist's CPU"
    print(f"  {name:36s} {pct:11.4f}% {wakes:11.1f} {rss / 1024:7.1f} MiB{ratio}")
print(f"  (the window's state measured: {shot})")
shutil.rmtree(work, ignore_errors=True)
