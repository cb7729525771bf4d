#!/usr/bin/env python3
"""The report of a large class: 10,000 learners of 50 grade lines each, and
one record of 10 MB and one of 100 MB of empty lines. Prints the wall time
and peak resident memory of `tutor --report` in text and CSV (output to
/dev/null), best of three runs each.

Usage: bench/report-bench.py [BUILD_DIR] [LEARNERS]"""
import os, random, shutil, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib

GOALS = {"time_s": 0.5, "rss_mib": 20}


def make_class(root, learners, lines):
    rng = random.Random(20261220)
    codes = ["12", "17", "18c", "19", "19e", "20", "105b", "7a"]
    folder = os.path.join(root, "grafolin", "learners")
    for i in range(learners):
        name = os.path.join(folder, f"Alumno {i:05d}")
        os.makedirs(name)
        with open(os.path.join(name, "Grades.csv"), "w") as f:
            for k in range(lines):
                errors = rng.randrange(0, 6)
                rules = " ".join(rng.choice(codes) for _ in range(errors))
                f.write(f"2026-12-{1 + k % 28:02d}T10:{k % 60:02d}:00,{1 + k % 12},{100 - errors * 5},"
                        f"{errors},20,{rng.randrange(30, 900)},{rules}\n")
    return folder


def run(tutor, course, state, args):
    """Wall seconds, peak RSS (MiB) and bytes on stderr of one report, the best of three.
    GNU time measures the tutor alone (a child forked from Python would count Python's pages too)."""
    best = None
    for _ in range(3):
        env = dict(os.environ, XDG_STATE_HOME=state)
        with open(os.devnull, "w") as null, tempfile.TemporaryFile() as err, \
                tempfile.NamedTemporaryFile("r") as figures:
            status = subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", figures.name, tutor, "--report"] + args,
                                    cwd=course, env=env, stdout=null, stderr=err).returncode
            err.seek(0)
            said = err.read()
            wall, kib = figures.read().split()[-2:]
        if status != 0:
            sys.exit(f"tutor --report {' '.join(args)} ended with {status}: {said[-500:]}")
        result = (float(wall), int(kib) / 1024, len(said))
        best = result if best is None or result[0] < best[0] else best
    return best


def main():
    build = benchlib.build_dir(sys.argv)
    benchlib.ensure_packages("time")
    learners = int(sys.argv[2]) if len(sys.argv) > 2 else 10_000
    tutor = os.path.join(build, "bin", "tutor")
    course = os.path.join(build, "course")
    work = tempfile.mkdtemp(prefix="grafolin-report-")
    try:
        make_class(work, learners, 50)
        rows = []
        for label, args in (("text", []), ("csv", ["--format=csv"])):
            rows.append((f"{learners} learners x 50 lines, {label}",) + run(tutor, course, work, args))
        for size in (10, 100):
            state = os.path.join(work, f"empty{size}")
            folder = os.path.join(state, "grafolin", "learners", "Vacio")
            os.makedirs(folder)
            with open(os.path.join(folder, "Grades.csv"), "wb") as f:
                for _ in range(size):
                    f.write(b"\n" * (1024 * 1024))
            rows.append((f"{size} MB of empty lines",) + run(tutor, course, state, []))
        print(f"{'case':42} {'time s':>8} {'peak RSS MiB':>13} {'stderr bytes':>13}")
        for label, wall, rss, err in rows:
            print(f"{label:42} {wall:8.3f} {rss:13.1f} {err:13d}")
        print(f"goals for the class: at most {GOALS['time_s']} s and {GOALS['rss_mib']} MiB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
