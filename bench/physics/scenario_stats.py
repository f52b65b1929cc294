#!/usr/bin/env python3
"""What the bodies of the physics scenario did, from the poses `bench_physics --trajectory=PATH`
writes: balls at rest at the end, the deepest overlap over the run (ball into the ground, ball into
ball), the fastest ball, balls that fell through the ground, were thrown up or rolled off its edge (it is
100 units wide: a ball knocked out of the pile at speed gets there), the pile's top over time, and
where the balls end (how many still on the ground, stacked, their centre and spread). Two builds' files give figures to compare when their poses are not the same byte for byte.

Usage: scenario_stats.py TRAJECTORY [TRAJECTORY ...]   (several: also their mean and spread)
"""
import math
import struct
import sys

BALLS = 200
RADIUS = 0.5
GROUND_TOP = 0.5        # the 100 x 1 x 100 ground at the origin
GROUND_HALF = 50.0
REST_FRAMES = 30        # at rest: moved less than REST_MOVE over the last half second
REST_MOVE = 1.0e-3
START_TOP = 11.0        # the highest ball's centre at the start
FRAMES_PER_SECOND = 60
TOP_AT = (60, 120, 180, 240, 360)


def frames(path):
    size = BALLS * 7 * 4
    with open(path, "rb") as f:
        data = f.read()
    for at in range(0, len(data) - size + 1, size):
        v = struct.unpack_from("<%df" % (BALLS * 7), data, at)
        yield [(v[i * 7], v[i * 7 + 1], v[i * 7 + 2]) for i in range(BALLS)]


def deepest_between_balls(balls):
    # Balls are 1 apart when touching: bucket them by unit cell and look at the neighbouring cells.
    cells = {}
    for i, p in enumerate(balls):
        cells.setdefault(tuple(math.floor(c) for c in p), []).append(i)
    deepest = 0.0
    for (cx, cy, cz), members in cells.items():
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for dz in (-1, 0, 1):
                    for j in cells.get((cx + dx, cy + dy, cz + dz), ()):
                        for i in members:
                            if i < j:
                                deepest = max(deepest, 2 * RADIUS - math.dist(balls[i], balls[j]))
    return deepest


def stats(path):
    history = []
    into_ground = into_ball = fastest = 0.0
    off_edge, through, thrown = set(), set(), set()
    tops = {}
    previous = None
    count = 0
    for balls in frames(path):
        count += 1
        history.append(balls)
        if len(history) > REST_FRAMES + 1:
            history.pop(0)
        for i, (x, y, z) in enumerate(balls):
            over_ground = abs(x) <= GROUND_HALF and abs(z) <= GROUND_HALF
            if over_ground:
                into_ground = max(into_ground, GROUND_TOP + RADIUS - y)
                if y < GROUND_TOP:
                    through.add(i)
            else:
                off_edge.add(i)
            if y > START_TOP + RADIUS:
                thrown.add(i)
            if previous and over_ground:
                fastest = max(fastest, math.dist(previous[i], balls[i]) * FRAMES_PER_SECOND)
        into_ball = max(into_ball, deepest_between_balls(balls))
        if count in TOP_AT:
            tops[count] = max(p[1] for p in balls) + RADIUS
        previous = balls
    last = history[-1]
    on = [p for p in last if abs(p[0]) <= GROUND_HALF and abs(p[2]) <= GROUND_HALF and p[1] >= GROUND_TOP]
    cx = sum(p[0] for p in on) / len(on)
    cz = sum(p[2] for p in on) / len(on)
    result = {
        "at rest at the end": sum(1 for a, b in zip(history[0], last) if math.dist(a, b) < REST_MOVE),
        "deepest into the ground": into_ground,
        "deepest ball into ball": into_ball,
        "fastest ball over the ground (u/s)": fastest,
        "fell through the ground": len(through),
        "thrown above the start": len(thrown),
        "rolled off the ground's edge": len(off_edge),
    }
    for frame in TOP_AT:
        result["pile top at frame %d" % frame] = tops.get(frame, float("nan"))
    result.update({
        "on the ground at the end": len(on),
        "resting on other balls at the end": sum(1 for p in on if p[1] > GROUND_TOP + 2 * RADIUS),
        "pile centre x": cx,
        "pile centre z": cz,
        "mean distance from the pile centre": sum(math.hypot(p[0] - cx, p[2] - cz) for p in on) / len(on),
    })
    return result


def main(paths):
    results = [stats(p) for p in paths]
    many = len(results) > 1
    print("%-36s" % "" + "".join("%10s" % p.rsplit("/", 1)[-1][:9] for p in paths) +
          ("%10s%10s" % ("mean", "sd") if many else ""))
    for key in results[0]:
        values = [r[key] for r in results]
        line = "%-36s" % key + "".join("%10.3f" % v if isinstance(v, float) else "%10d" % v for v in values)
        if many:
            mean = sum(values) / len(values)
            sd = math.sqrt(sum((v - mean) ** 2 for v in values) / (len(values) - 1))
            line += "%10.3f%10.3f" % (mean, sd)
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]) if len(sys.argv) > 1 else (print(__doc__), 2)[1])
