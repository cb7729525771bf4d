#!/usr/bin/env python3
"""Reference values of the FSRS-6 scheduler for tests/record/fsrs_test.cpp,
worked out here from the published formulas and default parameters on their
own (a transcription in floating point, apart from the C++ code), for a few
sequences of ratings given as (day, rating). Prints one table row a review:
stability, difficulty, the interval in whole days and the recall on the
next due day."""
import math

W = [0.2172, 1.1771, 3.2602, 16.1507, 7.0114, 0.57, 2.0966, 0.0069, 1.5261, 0.112, 1.0178,
     1.849, 0.1133, 0.3127, 2.2934, 0.2191, 3.0004, 0.7536, 0.3332, 0.1437, 0.2]
DECAY = -W[20]
FACTOR = 0.9 ** (1 / DECAY) - 1
S_MIN = 0.001


def recall(t, s):
    return (1 + FACTOR * t / s) ** DECAY


def interval(s, r=0.9):
    days = s / FACTOR * (r ** (1 / DECAY) - 1)
    return min(max(round(days), 1), 36500)


def d0(g):
    return W[4] - math.exp(W[5] * (g - 1)) + 1


def next_d(d, g):
    delta = -W[6] * (g - 3)
    d = d + delta * (10 - d) / 9
    return min(max(W[7] * d0(4) + (1 - W[7]) * d, 1), 10)


def next_s(d, s, t, g):
    if t < 1:
        inc = math.exp(W[17] * (g - 3 + W[18])) * s ** -W[19]
        if g >= 3:
            inc = max(inc, 1.0)
        return max(s * inc, S_MIN)
    r = recall(t, s)
    if g == 1:
        long_term = W[11] * d ** -W[12] * ((s + 1) ** W[13] - 1) * math.exp(W[14] * (1 - r))
        return max(min(long_term, s / math.exp(W[17] * W[18])), S_MIN)
    hard = W[15] if g == 2 else 1
    easy = W[16] if g == 4 else 1
    return max(s * (1 + math.exp(W[8]) * (11 - d) * s ** -W[9] * (math.exp(W[10] * (1 - r)) - 1) * hard * easy), S_MIN)


SEQUENCES = {
    "good": [(0, 3)],
    "again": [(0, 1)],
    "easy": [(0, 4)],
    "good, good when due, good when due": [(0, 3), (3, 3), (None, 3)],
    "again, good the same day, good the next": [(0, 1), (0, 3), (1, 3)],
    "good, again when due, good the next day": [(0, 3), (3, 1), (4, 3)],
    "hard, good five days after it fell due": [(0, 2), (6, 3)],
}


def main():
    for name, reviews in SEQUENCES.items():
        print(f"// {name}")
        s = d = None
        last = due = 0
        for day, g in reviews:
            day = due if day is None else day
            if s is None:
                s, d = max(W[g - 1], S_MIN), min(max(d0(g), 1), 10)
            else:
                s, d = next_s(d, s, day - last, g), next_d(d, g)
            last = day
            due = day + interval(s)
            print(f"  day {day:3d} rating {g}: S {s:.6f} D {d:.6f} interval {interval(s)} "
                  f"recall on due day {recall(interval(s), s):.6f}")


if __name__ == "__main__":
    main()
