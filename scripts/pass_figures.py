#!/usr/bin/env python3
"""The shooter's pace from a perf recording: prints the passes a second
against the game's constant, their steadiness over the run, and the passes
a second while a shot flies.

usage: pass_figures.py PERF_SCRIPT_OUTPUT PASSES_PER_SECOND PASS_PERIOD_CLOCKS

The input is `perf script -F time,event` of a recording of uprobe events:
`pass` (the pace's beginPass returns: a pass begins), `tone` (the console's
tone is called), and optionally `work` (beginPass is called: the pass's own
steps are done), `present` (SDL_RenderPresent, or any event whose name
begins so, such as a probe on SDL_UpdateWindowSurfaceRects: a frame), `key`
(the window takes a key press from SDL) and `move` (a keypad arrow's handler
runs). Times in seconds.

Key to screen: from a key press that the game's handler takes up (its first
`move` within 100 ms) to the first frame presented after the handler ran,
the frame that shows the ship moved.

A pass is held by a tone when a tone was called between its begin and the
next pass's begin: the tone's wait then paces it (the shot's one tone tick,
the saucer's steps, the explosion's 28 tones). The other passes are free, and
only the pace times them: they run at the constant. A flight is a run of at
least three passes in a row held by exactly one tone each.
"""
import re
import sys

PIT_HZ = 1193182
FLIGHT_MIN_PASSES = 3
PIECES = 6  # the run cut in pieces of equal time, to show any drift

LINE = re.compile(r"^\s*(\d+\.\d+):\s+(?:\w+:)?(pass|work|tone|present|key|move)\w*:")


def read(path):
    events = []
    with open(path) as f:
        for line in f:
            m = LINE.match(line)
            if m:
                events.append((float(m.group(1)), m.group(2)))
    events.sort()
    return events


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    events = read(argv[1])
    constant = int(argv[2])
    period_clocks = int(argv[3])
    exact_rate = PIT_HZ / period_clocks
    passes = [t for t, e in events if e == "pass"]
    tones = [t for t, e in events if e == "tone"]
    frames = [t for t, e in events if e == "present"]
    # The pace's beginPass called: the previous pass's own steps are done.
    works = [t for t, e in events if e == "work"]
    if len(passes) < 100:
        print(f"pass_figures: only {len(passes)} passes recorded", file=sys.stderr)
        return 2
    start, end = passes[0], passes[-1]
    span = end - start

    # Tones between each pass's begin and the next one's.
    held = [0] * (len(passes) - 1)
    j = 0
    for i in range(len(passes) - 1):
        while j < len(tones) and tones[j] < passes[i]:
            j += 1
        k = j
        while k < len(tones) and tones[k] < passes[i + 1]:
            k += 1
        held[i] = k - j
        j = k
    gaps = [passes[i + 1] - passes[i] for i in range(len(passes) - 1)]

    free = [i for i in range(len(gaps)) if held[i] == 0]
    flight = set()
    steady = []  # in flight, after the first two passes, whose tones need not wait
    i = 0
    while i < len(gaps):
        if held[i] == 1:
            k = i
            while k < len(gaps) and held[k] == 1:
                k += 1
            if k - i >= FLIGHT_MIN_PASSES:
                flight.update(range(i, k))
                steady.extend(range(i + 2, k))
            i = k
        else:
            i += 1

    def rate(indices):
        total = sum(gaps[i] for i in indices)
        return len(indices) / total if total > 0 else float("nan")

    print(f"recorded: {len(passes)} passes over {span:.3f} s, {len(tones)} tones"
          + (f", {len(frames)} frames" if frames else ""))
    print(f"all passes: {(len(passes) - 1) / span:.2f} a second (shots, saucer and lives included)")
    free_rate = rate(free)
    print(f"free passes (no tone held them): {len(free)}, {free_rate:.3f} a second; "
          f"constant {constant} (a period of {period_clocks} clocks: {exact_rate:.3f} a second); "
          f"{100 * (free_rate / constant - 1):+.3f} % against the constant")
    late = sorted(gaps[i] for i in free)
    period_s = period_clocks / PIT_HZ
    print(f"free pass lengths: median {1e3 * late[len(late) // 2]:.4f} ms, "
          f"99th percentile {1e3 * late[int(len(late) * 0.99)]:.4f} ms, "
          f"longest {1e3 * late[-1]:.4f} ms; "
          f"{sum(g > 1.5 * period_s for g in late)} began more than half a period late")
    if works:
        own = []
        w = 0
        for i in free:
            while w < len(works) and works[w] <= passes[i]:
                w += 1
            if w < len(works) and works[w] < passes[i + 1]:
                own.append(works[w] - passes[i])
        own.sort()
        if own:
            print(f"a free pass's own steps (its begin to the pace's next call): median "
                  f"{1e6 * own[len(own) // 2]:.1f} us, 99th percentile "
                  f"{1e6 * own[int(len(own) * 0.99)]:.1f} us: the rest of a pass is the pace's sleep")
    pieces = []
    for p in range(PIECES):
        a, b = start + span * p / PIECES, start + span * (p + 1) / PIECES
        pieces.append(rate([i for i in free if a <= passes[i] < b]))
    print(f"free passes a second in {PIECES} pieces of {span / PIECES:.1f} s: "
          + ", ".join(f"{r:.2f}" for r in pieces)
          + f" (spread {100 * (max(pieces) - min(pieces)) / constant:.3f} %)")
    if flight:
        print(f"while a shot flies: {len(flight)} passes, {rate(sorted(flight)):.1f} a second; "
              f"after a flight's first two passes {rate(steady):.1f} a second "
              f"(a tone tick is {1e3 * 2048 / PIT_HZ:.3f} ms: {PIT_HZ / 2048:.1f} a second)")
    else:
        print("while a shot flies: no flight recorded")
    other = len(gaps) - len(free) - len(flight)
    print(f"other passes held by tones (saucer steps, explosions and the new life after them): "
          f"{other}, {sum(gaps[i] for i in range(len(gaps)) if held[i] and i not in flight):.3f} s")
    if frames and len(frames) > 1:
        print(f"frames: {(len(frames) - 1) / (frames[-1] - frames[0]):.2f} a second")
    keys = [t for t, e in events if e == "key"]
    moves = [t for t, e in events if e == "move"]
    delays = []
    for k in keys:
        move = next((m for m in moves if k <= m < k + 0.1), None)
        shown = next((f for f in frames if move is not None and f > move), None)
        if shown is not None:
            delays.append(shown - k)
    if delays:
        delays.sort()
        print(f"key to screen over {len(delays)} moves of the ship: mean "
              f"{1e3 * sum(delays) / len(delays):.2f} ms, median {1e3 * delays[len(delays) // 2]:.2f} ms, "
              f"longest {1e3 * delays[-1]:.2f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
