#!/usr/bin/env python3
"""The tutor beside GNU Typist, every figure from one run on the same machine:
  - start-up to the first full screen in an 80x25 pseudo-terminal (the end of
    the first burst of output that draws a screen), median of RUNS starts;
  - `--version`, median of 5 x RUNS runs;
  - waiting for a key, terminal (tmux): % of a core and wake-ups a second over
    SECONDS, at the tutor's first blank and at gtypist's menu (`cat` blocked
    on a read is the floor), and the bytes written per answered blank / typed
    key (5 keys, less what each writes idle as long);
  - the window under Xvfb at the first blank (a text page with its blinking
    cursor): % of a core and wake-ups a second;
  - peak RSS (VmHWM) at the first blank before any key there, and after the
    answers (a key at a blank sounds a tone: the sound libraries are loaded).
The tutor's tones go to ALSA's null device (a configuration of the
benchmark's own in ALSA_CONFIG_PATH), as on a machine with a sound device,
so that no sound card is needed; with GRAFOLIN_BENCH_NO_SOUND=1 set, ALSA's
default configuration is left, which here may find no device at all (the
speaker then tries SDL2 audio too only where a sound server could answer).
The machine's load is printed before and after.
Usage: bench/beside-gtypist.py [BUILD_DIR] [RUNS] [SECONDS]   (default: build, 10, 10)"""
import os, shutil, statistics, subprocess, sys, time

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
import benchlib as b  # noqa: E402

build = b.build_dir(sys.argv)
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
keys = 5
b.ensure_packages("gtypist", "tmux", "xvfb", "xdotool")
tutor = os.path.join(build, "bin", "tutor")
work, course = b.course_copy(build)
drill = os.path.join(work, "drill.typ")
with open(drill, "w") as f:
    f.write("*:S\nB:Benchmark\nD:the quick brown fox jumps over the lazy dog\n")
truecolor = {"COLORTERM": "truecolor"}
sound = {}
if not os.environ.get("GRAFOLIN_BENCH_NO_SOUND"):
    with open(os.path.join(work, "asound.conf"), "w") as f:
        f.write("pcm.!default { type null }\n")
    sound = {"ALSA_CONFIG_PATH": os.path.join(work, "asound.conf")}
load_before = os.getloadavg()


def start_up(argv, cwd, env=None):
    times = []
    for _ in range(runs):
        p = b.Pty(argv, cwd, env)
        t = p.first_screen()
        p.close()
        if t is not None:
            times.append(t)
    return statistics.median(times) if times else float("nan")


def version_time(argv):
    times = []
    for _ in range(5 * runs):
        start = time.perf_counter()
        subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def sound_loaded(pid):
    """The sound libraries mapped into `pid`: ALSA's, SDL2 (which links ALSA's)."""
    with open(f"/proc/{pid}/maps") as f:
        maps = f.read()
    return [name for name in ("libasound", "libSDL2") if name in maps]


def bytes_per_key(t, typed_keys, pause=0.5):
    """Bytes the program writes for each key, less what it writes idle as long."""
    idle = os.path.join(work, "idle.out")
    typed = os.path.join(work, "typed.out")
    for path in (idle, typed):
        open(path, "w").close()
    t.pipe(idle)
    time.sleep(pause * len(typed_keys))
    t.unpipe()
    t.pipe(typed)
    for k in typed_keys:
        t.keys("Space") if k == " " else t.keys("-l", k)
        time.sleep(pause)
    t.unpipe()
    time.sleep(0.2)
    n = len(typed_keys)
    return (os.path.getsize(typed) - os.path.getsize(idle)) / n, os.path.getsize(idle) / n


def to_first_blank(press, screen=None):
    """The five Enter presses that lead to the first blank (the welcome title
    twice, its message, exercise 1's title twice), spaced so that each lands
    in its phase and none reaches the blank (a key there sounds a tone); then
    the page is waited for."""
    time.sleep(1.0)
    for _ in range(5):
        press()
        time.sleep(1.2)
    end = time.monotonic() + 40
    while screen is not None and not b.at_first_blank(screen()):
        if time.monotonic() > end:
            return False
        time.sleep(0.2)
    time.sleep(2.0)
    return True


results = {}

# Start-up and --version.
results["start"] = (start_up([tutor, "--display=terminal"], course, truecolor), start_up(["gtypist"], work))
results["version"] = (version_time([tutor, "--version"]), version_time(["gtypist", "--version"]))

# The terminal, in tmux.
idle_rows = []  # (name, % of a core, wake-ups/s, peak KiB)
for name, command, cwd in (("cat blocked on a read", "cat", work), ("gtypist at its menu", "gtypist", work)):
    t = b.Tmux(command, cwd)
    try:
        time.sleep(2)
        idle_rows.append((name, *b.idle(t.pid, seconds), b.peak_rss_kib(t.pid)))
    finally:
        t.close()

t = b.Tmux(tutor + " --display=terminal", course, dict(truecolor, **sound))
try:
    if not to_first_blank(lambda: t.keys("Enter"), t.screen):
        sys.exit("the tutor never reached its first blank in the terminal")
    results["terminal sound at the blank"] = sound_loaded(t.pid)
    idle_rows.append(("tutor, terminal, first blank", *b.idle(t.pid, seconds), b.peak_rss_kib(t.pid)))
    tutor_bytes, tutor_idle = bytes_per_key(t, b.first_answer(course, keys))
    results["terminal after"] = (b.peak_rss_kib(t.pid), sound_loaded(t.pid))
finally:
    t.close()

typist = {}
for name, options in (("gtypist -t", "-t "), ("gtypist", "")):
    g = b.Tmux("gtypist " + options + drill, work)
    try:
        time.sleep(1.5)
        typist[name] = (*bytes_per_key(g, list("the quick brown fox"[:keys])), b.peak_rss_kib(g.pid))
    finally:
        g.close()

# The window: keys go through the X server. A screenshot is kept to check the
# state measured.
shot = "(none)"
xvfb = b.Xvfb()
try:
    env = dict(os.environ, DISPLAY=xvfb.display, SDL_AUDIODRIVER="dummy", **sound)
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
        def key(name):
            subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], env=env, stderr=subprocess.DEVNULL)
            subprocess.run(["xdotool", "key", name], env=env)
        to_first_blank(lambda: key("Return"))
        shot = "/tmp/grafolin-bench-window.png"
        subprocess.run(["import", "-window", "root", shot], env=env, stderr=subprocess.DEVNULL)
        idle_rows.append(("tutor, window (Xvfb), first blank", *b.idle(app.pid, seconds), b.peak_rss_kib(app.pid)))
        for k in b.first_answer(course, keys):
            key(k)
            time.sleep(0.5)
        time.sleep(0.5)
        results["window after"] = (b.peak_rss_kib(app.pid), sound_loaded(app.pid))
    else:
        print("tutor, window: no window appeared", file=sys.stderr)
    app.kill()
    app.wait()
finally:
    xvfb.close()

load_after = os.getloadavg()
shutil.rmtree(work, ignore_errors=True)


def ratio(a, c):
    return f"{a / c:.2f}x" if c else "-"


print(f"Tutor beside gtypist, one run ({os.cpu_count()} cores; load average before "
      f"{load_before[0]:.1f}, after {load_after[0]:.1f}):")
ts, gs = results["start"]
print(f"  start-up to the first screen (median of {runs}): tutor {ts * 1000:.1f} ms, gtypist {gs * 1000:.1f} ms: "
      f"{ratio(ts, gs)}")
tv, gv = results["version"]
print(f"  --version (median of {5 * runs}): tutor {tv * 1000:.2f} ms, gtypist {gv * 1000:.2f} ms: {ratio(tv, gv)}")
print(f"  waiting for a key, {seconds:.0f} s each:")
print(f"    {'':36s} {'% of a core':>12s} {'wake-ups/s':>11s} {'peak RSS':>10s}")
menu = next(r for r in idle_rows if r[0].startswith("gtypist"))
for name, pct, wakes, rss in idle_rows:
    print(f"    {name:36s} {pct:11.4f}% {wakes:11.1f} {rss / 1024:7.1f} MiB  {ratio(rss, menu[3])} gtypist's RSS")
print(f"  bytes per answered blank / typed key ({keys} keys), less the idle output of as long:")
print(f"    tutor {tutor_bytes:.0f} (idle: {tutor_idle:.0f})")
for name, (per_key, idle, rss) in typist.items():
    print(f"    {name} in a drill {per_key:.0f} (idle: {idle:.0f}), peak RSS {rss / 1024:.1f} MiB: "
          f"tutor {ratio(tutor_bytes, per_key)}")
for where in ("terminal", "window"):
    if where == "terminal" and results.get(where + " sound at the blank"):
        print(f"  (the {where} had already sounded a tone at the first blank: a key reached it)")
    if where + " after" in results:
        rss, libraries = results[where + " after"]
        print(f"  peak RSS after {keys} answers, {where}: {rss / 1024:.1f} MiB "
              f"(loaded: {', '.join(libraries) or 'no sound library'}; "
              f"{'ALSA null device' if sound else 'ALSA default configuration'}); "
              f"{ratio(rss, typist['gtypist -t'][2])} gtypist's in a drill")
print(f"  (the window's state measured: {shot})")
