#!/usr/bin/env python3
"""The terminal front end beside GNU Typist, side by side in one run:
  - start-up to the first screen (in an 80x25 pseudo-terminal: the end of the
    first burst of output that draws a screen), median of several starts;
  - bytes written to the terminal per answered blank (the tutor at exercise
    1's first blanks) and per typed key (gtypist in a drill), in tmux, less
    what each writes in the same time without a key.
Usage: bench/terminal-beside-gtypist.py [BUILD_DIR] [RUNS] [KEYS]   (default: build, 10, 5)"""
import os, shutil, statistics, sys, time

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
import benchlib as b  # noqa: E402

build = b.build_dir(sys.argv)
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
count = int(sys.argv[3]) if len(sys.argv) > 3 else 5
b.ensure_packages("gtypist", "tmux")
tutor = os.path.join(build, "bin", "tutor")
work, course = b.course_copy(build)
drill = os.path.join(work, "drill.typ")
with open(drill, "w") as f:
    f.write("*:S\nB:Benchmark\nD:the quick brown fox jumps over the lazy dog\n")
truecolor = {"COLORTERM": "truecolor"}


def start_up(argv, cwd, env=None):
    times = []
    for _ in range(runs):
        p = b.Pty(argv, cwd, env)
        t = p.first_screen()
        p.close()
        if t is not None:
            times.append(t)
    return statistics.median(times) if times else float("nan")


def bytes_per_key(t, keys, pause=0.5):
    """Bytes the program writes for each key, less what it writes idle as long."""
    idle = os.path.join(work, "idle.out")
    typed = os.path.join(work, "typed.out")
    for path in (idle, typed):
        open(path, "w").close()
    t.pipe(idle)
    time.sleep(pause * len(keys))
    t.unpipe()
    t.pipe(typed)
    for k in keys:
        if k == " ":
            t.keys("Space")
        else:
            t.keys("-l", k)
        time.sleep(pause)
    t.unpipe()
    time.sleep(0.2)
    return (os.path.getsize(typed) - os.path.getsize(idle)) / len(keys), os.path.getsize(idle) / len(keys)


tutor_start = start_up([tutor, "--display=terminal"], course, truecolor)
typist_start = start_up(["gtypist"], work)

t = b.Tmux(tutor + " --display=terminal", course, truecolor)
try:
    if not b.reach_first_blank(lambda: t.keys("Enter"), t.screen):
        sys.exit("the tutor never reached its first blank")
    tutor_bytes, tutor_idle = bytes_per_key(t, b.first_answer(course, count))
finally:
    t.close()

typist = {}
for name, options in (("gtypist -t", "-t "), ("gtypist", "")):
    g = b.Tmux("gtypist " + options + drill, work)
    try:
        time.sleep(1.5)
        typist[name] = bytes_per_key(g, list("the quick brown fox"[:count]))
    finally:
        g.close()

print("Terminal front end beside gtypist:")
print(f"  start-up to the first screen (median of {runs}): tutor {tutor_start * 1000:.1f} ms, "
      f"gtypist {typist_start * 1000:.1f} ms: {tutor_start / typist_start:.2f}x")
print(f"  bytes written per answered blank / typed key ({count} keys), less the idle output of as long:")
print(f"    tutor {tutor_bytes:.0f} (idle: {tutor_idle:.0f})")
for name, (per_key, idle) in typist.items():
    print(f"    {name} in a drill {per_key:.0f} (idle: {idle:.0f}): tutor {tutor_bytes / per_key:.2f}x")
print("    (-t: the terminal's own cursor; without it gtypist flashes a cursor of its own)")
shutil.rmtree(work, ignore_errors=True)
