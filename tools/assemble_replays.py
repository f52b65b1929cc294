#!/usr/bin/env python3
"""Assembles the long replays (the whole game, the quit in the middle of Level2) from segments.

A segment is the input of one scene, in content/replays/segments/<name>.jsonl: a header line
  {"format": "paperstitch-replay-segment", "scene": "Level1", "frames": 1900}
then replay events whose frames count from the scene's first frame (1 is the first frame the
scene is active). "frames" is how long the segment lasts from there; the next segment's scene
must be active by then. An optional "shot" names the segment's frame for the picture of the
scene that the play command puts on its contact sheet (by default the middle frame). A segment
is re-recorded on its own when its scene changes.

Beside the whole game, whole-game.shots lists "<frame> <scene>" lines: the frames of those pictures.

The frame a scene became active in the assembled run is found by playing the run so far
headless up to the end of the previous segment and reading the state dump (its frame less the
game time since the last scene load), so a segment never depends on how long the ones before it
took.

  tools/assemble_replays.py [--game PATH] [--only NAME]
  tools/assemble_replays.py --game PATH --dump SEGMENT:FRAME OUT.json [--plan NAME]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEGMENTS = os.path.join(ROOT, "content", "replays", "segments")
REPLAYS = os.path.join(ROOT, "content", "replays")

# Each assembled replay: its file and its segments in play order.
PLANS = {
    "whole-game": ["menu-new-game", "Level1", "Level2", "Interlude", "Mill", "Loom", "Attic", "Harbour", "Level3", "Chapter2", "Ending", "menu-after"],
    "quit-in-Level2": ["menu-new-game", "Level1", "Level2-quit", "menu-quit"],
}
FPS = 60


def read_segment(name):
    path = os.path.join(SEGMENTS, name + ".jsonl")
    with open(path, encoding="utf-8") as f:
        lines = [json.loads(l) for l in f if l.strip()]
    head = lines[0]
    if head.get("format") != "paperstitch-replay-segment":
        sys.exit(f"{path}: the first line is not a segment header")
    for e in lines[1:]:
        if not 1 <= e["frame"] <= head["frames"]:
            sys.exit(f"{path}: event at frame {e['frame']} outside 1..{head['frames']}")
    return head, lines[1:]


def write_replay(path, scene, frames, events):
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps({"format": "paperstitch-replay", "version": 1, "scene": scene, "seed": 1,
                            "width": 1280, "height": 720, "frames": frames}, ensure_ascii=False) + "\n")
        for e in events:
            f.write(json.dumps(e, ensure_ascii=False) + "\n")


def run_dump(game, scene, frames, events, dump_at, out):
    with tempfile.TemporaryDirectory() as tmp:
        replay = os.path.join(tmp, "run.jsonl")
        write_replay(replay, scene, frames, events)
        cmd = [game, "--headless", "--replay", replay, "--frames", str(frames), "--dump-at", str(dump_at),
               "--dump-state", out, "--data-dir", os.path.join(tmp, "data")]
        r = subprocess.run(cmd, cwd=ROOT, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            sys.exit(f"the game exited with {r.returncode}: {r.stderr[-2000:]}")
    with open(out, encoding="utf-8") as f:
        return json.load(f)


def assemble(game, plan, stop_at=None):
    """Returns (first scene, events, total frames, start frame of each segment, ...)."""
    names = PLANS[plan]
    first_scene = read_segment(names[0])[0]["scene"]
    events, starts, end = [], {}, 0
    shots = []
    for i, name in enumerate(names):
        head, seg = read_segment(name)
        if i == 0:
            start = 1
        else:
            with tempfile.TemporaryDirectory() as tmp:
                d = run_dump(game, first_scene, end, events, end, os.path.join(tmp, "d.json"))
            if d["activeScene"] != head["scene"]:
                sys.exit(f"segment {name}: after frame {end} the active scene is {d['activeScene']}, "
                         f"not {head['scene']}")
            start = d["frame"] - round(d["time"]["sinceSceneLoad"] * FPS)
            if events and events[-1]["frame"] >= start:
                sys.exit(f"segment {names[i - 1]}: an event at frame {events[-1]['frame']} comes after "
                         f"{head['scene']} started at frame {start}")
        starts[name] = start
        if name == stop_at:
            return first_scene, events, end, starts, seg, head
        for e in seg:
            e = dict(e)
            e["frame"] = start + e["frame"] - 1
            events.append(e)
        end = start + head["frames"] - 1
        shots.append((start + head.get("shot", head["frames"] // 2) - 1, head["scene"]))
        print(f"{plan}: {name} ({head['scene']}) from frame {start} to {end}")
    return first_scene, events, end, starts, None, shots


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--game", default=os.path.join(ROOT, "build", "release", "app", "paperstitch"))
    p.add_argument("--only", help="assemble this plan only")
    p.add_argument("--plan", default="whole-game")
    p.add_argument("--dump", nargs=2, metavar=("SEGMENT:FRAME", "OUT"),
                   help="play up to FRAME of SEGMENT (its own events included) and write a state dump")
    a = p.parse_args()
    game = os.path.abspath(a.game)
    if a.dump:
        name, frame = a.dump[0].rsplit(":", 1)
        scene, events, _, starts, seg, _ = assemble(game, a.plan, stop_at=name)
        if seg is None:
            sys.exit(f"no segment {name} in {a.plan}")
        start = starts[name]
        events = events + [dict(e, frame=start + e["frame"] - 1) for e in seg]
        at = start + int(frame) - 1
        run_dump(game, scene, at, [e for e in events if e["frame"] <= at], at, os.path.abspath(a.dump[1]))
        print(f"{a.dump[1]}: frame {at} ({name} frame {frame})")
        return
    for plan in ([a.only] if a.only else PLANS):
        scene, events, end, _, _, shots = assemble(game, plan)
        out = os.path.join(REPLAYS, plan + ".jsonl")
        write_replay(out, scene, end, events)
        if plan == "whole-game":
            with open(os.path.join(REPLAYS, plan + ".shots"), "w", encoding="utf-8") as f:
                f.writelines(f"{frame} {scene}\n" for frame, scene in shots)
        print(f"wrote {os.path.relpath(out, ROOT)}: {end} frames")


if __name__ == "__main__":
    main()
