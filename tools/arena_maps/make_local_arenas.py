#!/usr/bin/env python3
"""Writes the local arena maps to data/arena/arenas.json.

Deterministic: run it from anywhere, review the diff, commit the JSON. Positions and lengths are in
tiles of 128 px (y grows downward, a platform's y is the top of its collision box); times in
seconds, speeds in px/s. The four survival maps are about 18 tiles wide and play near rows 7-9;
the two race courses are strung together from sections laid left to right."""
import json, os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "data", "arena", "arenas.json")

MATERIALS = ["grass", "stone", "wood", "sand", "castle", "candy"]
PROPS = ["background_palm", "background_castle", "background_ship", "background_volcano",
         "foreground_bush", "foreground_rock", "flag", "barrel", "torch", "mushroom"]


def plat(x, y, w, mat, rows=1, crumble=False):
    d = {"x": x, "y": y, "w": w, "mat": mat}
    if rows != 1:
        d["rows"] = rows
    if crumble:
        d["crumble"] = True
    return d


def ob(type_, x, y, **kw):
    d = {"type": type_, "x": x, "y": y}
    d.update(kw)
    return d


def prop(img, x, y, s=1.0):
    d = {"img": img, "x": x, "y": y}
    if s != 1.0:
        d["s"] = s
    return d


def block_panic():
    return {
        "id": "block_panic", "name": "Balok Panik",
        "tagline": "Dinding balok datang bergantian. Cari celahnya!",
        "chips": ["push_wall"], "mode": "survival", "time": 60, "kill_y": 10,
        "spawn": {"x0": 6, "x1": 12, "y": 7},
        "camera": {"x0": 0, "y0": 1, "x1": 18, "y1": 10}, "backdrop_world": 4,
        "platforms": [plat(0, 7, 18, "grass", rows=3), plat(4, 6, 1, "stone"),
                      plat(13, 6, 1, "stone")],
        "obstacles": [ob("powerup", 9, 5.2), ob("coins", 6.5, 6.3, n=5, dx=1.0)],
        "props": [prop("background_castle", 9, 3.5, 1.4), prop("foreground_bush", 1, 6.8),
                  prop("foreground_bush", 17, 6.8), prop("flag", 4.5, 5.4, 0.8),
                  prop("flag", 13.5, 5.4, 0.8)],
        "rules": {"walls": {"interval": 3.4, "patterns": ["_XXX", "X_XX", "X___"],
                            "speed_start": 230, "speed_end": 380, "x_min": -1, "x_max": 19,
                            "floor_y": 7}},
    }


def magma_madness():
    # Two staircases climb outward from the floor, one tile per step. A step is 1.125 tiles above
    # the one below, so its box (60 px deep) leaves too little room to walk under it: each step is
    # a riser that a runner slides up when it jumps against it, and no step hangs over the run-up
    # to the next. Two steps (2.25 tiles) are out of a standing runner's reach, so a climber only
    # ever aims at the next step. The top steps stay above the lava's cap.
    rise = 1.125
    falling = []
    for k in range(1, 6):
        y = 9 - k * rise
        for x in (7 - k, 10 + k):
            falling.append({"n": 1, "x": x, "y": y, "trigger": "rule", "respawn": 4.0,
                            "respawn_until": 50, "mat": "stone"})
    return {
        "id": "magma_madness", "name": "Magma Murka",
        "tagline": "Lava naik terus. Lompat ke ubin teratas!",
        "chips": ["falling_tile", "magma_geyser"], "mode": "survival", "time": 75, "kill_y": 12,
        "spawn": {"x0": 7.3, "x1": 10.7, "y": 9},
        "camera": {"x0": 0, "y0": 1, "x1": 18, "y1": 11}, "backdrop_world": 9,
        "platforms": [plat(0, 9, 18, "stone", rows=2)],
        "falling": falling,
        "obstacles": [ob("rotating_bar", 9, 0.9, length=2.5, speed=1.1)],
        "props": [prop("background_volcano", 9, 4, 1.6), prop("torch", 7.3, 8.4),
                  prop("torch", 10.7, 8.4)],
        "rules": {
            "lava": {"start_y": 10.6, "cap_y": 3.4, "speed": 13},
            "decay": {"start": 8, "interval": 4.0, "interval_end": 2.5, "count": 1},
            "geysers": {"interval": 4.0, "x0": 2, "x1": 16, "warning": 1.0, "active": 1.2,
                        "height": 3, "start": 6},
        },
    }


def pirate_panic():
    # One deck from wall to wall on the cannons' target line (y 7); a ball breaks the planks near
    # its marker, and a broken plank shakes long enough to be run off and is soon back. The deck's
    # ends lie beyond every target.
    return {
        "id": "pirate_panic", "name": "Panik Bajak Laut",
        "tagline": "Meriam menembaki geladak. Jangan diam di satu papan!",
        "chips": ["cannon", "falling_tile"], "mode": "survival", "time": 60, "kill_y": 11,
        "spawn": {"x0": 3.5, "x1": 14.5, "y": 7},
        "camera": {"x0": 0, "y0": 1, "x1": 18, "y1": 10}, "backdrop_world": 6,
        "platforms": [plat(7.5, 4.5, 3, "wood", crumble=True)],
        "falling": [
            {"n": 18, "x": 0, "y": 7, "trigger": "hit", "shake": 1.4, "respawn": 2.0,
             "mat": "wood"},
            {"n": 2, "x": 5, "y": 5.75, "dwell": 0.8, "respawn": 4.0, "mat": "wood"},
            {"n": 2, "x": 11, "y": 5.75, "dwell": 0.8, "respawn": 4.0, "mat": "wood"},
        ],
        "obstacles": [
            ob("cannon", 1, 6.6, dir=1, interval=3.0, interval_end=1.8, flight=1.2),
            ob("cannon", 17, 6.6, dir=-1, interval=3.0, interval_end=1.8, flight=1.2,
               offset=1.5),
            {"type": "water", "x0": -3, "x1": 21, "y": 9.4},
        ],
        "props": [prop("background_ship", 9, 4, 1.5), prop("barrel", 0.3, 6.6),
                  prop("barrel", 17.7, 6.6)],
        "rules": {"crumble": {"start": 10, "interval": 4.0}},
    }


def falling_kingdom():
    # The floor lies on the cannon's target line (y 7), so a marked target is where the ball lands.
    # The floor crumbles in rows of up to five tiles; each shakes long enough to be run off, and
    # fallen tiles come back until 45 s. The side ledges stand two tiles above the floor, a step up
    # from the corner pillars and out of a jump's reach from the floor.
    return {
        "id": "falling_kingdom", "name": "Kerajaan Runtuh",
        "tagline": "Lantai istana runtuh sedikit demi sedikit.",
        "chips": ["falling_tile", "rotating_bar", "cannon"], "mode": "survival", "time": 70,
        "kill_y": 10,
        "spawn": {"x0": 2, "x1": 16, "y": 7},
        "camera": {"x0": 0, "y0": 0, "x1": 18, "y1": 9}, "backdrop_world": 14,
        "platforms": [plat(0, 5.75, 1, "castle", rows=4),
                      plat(17, 5.75, 1, "castle", rows=4)],
        "falling": [
            {"n": 16, "x": 1, "y": 7, "trigger": "rule", "shake": 1.6, "respawn": 4.0,
             "respawn_until": 45, "mat": "castle", "piece": "center"},
            {"n": 3, "x": 3, "y": 5.0, "dwell": 0.6, "respawn": 3.5, "mat": "castle"},
            {"n": 3, "x": 12, "y": 5.0, "dwell": 0.6, "respawn": 3.5, "mat": "castle"},
            {"n": 5, "x": 6.5, "y": 4.5, "trigger": "hit", "respawn": 6.0, "mat": "castle"},
        ],
        "obstacles": [
            ob("rotating_bar", 9, 1.6, length=3, speed=1.2),
            ob("cannon", 17.5, 5.35, dir=-1, interval=3.5, interval_end=2.2, flight=1.3),
            ob("spike_trap", 0.5, 5.75, period=3.0, up=1.0),
        ],
        "props": [prop("background_castle", 9, 2.5, 1.6), prop("torch", 0.5, 4.6),
                  prop("torch", 17.5, 4.4)],
        "rules": {"crumble": {"start": 6, "interval": 4.0}},
    }


def jungle_dash():
    P, O = [], []
    P += [plat(0, 8, 14, "grass", rows=3)]
    O += [ob("coins", 7, 7.3, n=5, dx=0.6)]
    # gap of two tiles, then the hammer and the syrup
    P += [plat(16, 8, 14, "grass", rows=3)]
    O += [ob("swing_hammer", 22, 4.5, length=2.6, period=2.4, amp=55),
          ob("slime", 25, 8, w=3)]
    # one tile up: checkpoint and a belt running against the runners
    P += [plat(30, 7, 6, "grass", rows=4), plat(40, 7, 4, "grass", rows=4)]
    O += [ob("checkpoint", 32, 7), ob("conveyor", 36, 7, w=4, speed=-140)]
    # a lift over the wide gap
    O += [ob("moving_platform", 44.3, 7, to_x=45.7, to_y=7, w=4, speed=110)]
    P += [plat(50, 7, 8, "grass", rows=4)]
    # a steam vent up the cliff
    O += [ob("steam_vent", 57.3, 7, period=2.5, active=1.0, power=1400)]
    P += [plat(58, 4.5, 12, "stone", rows=6)]
    O += [ob("powerup", 63, 3.8), ob("coins", 65, 3.8, n=4, dx=0.7)]
    # drop down to the door: its switch stands to the left
    P += [plat(70, 7.5, 20, "grass", rows=3)]
    O += [ob("checkpoint", 72, 7.5), ob("switch", 76, 7.5, door="d1", open_time=4.0),
          ob("door", 82, 7.5, id="d1", h=2)]
    # stepping stones, wide enough to land on and take off again between two looks
    x = 92.0
    for y in [7.0, 6.25, 7.0, 6.5, 7.5]:
        P += [plat(x, y, 3, "wood")]
        x += 3.5
    P += [plat(110, 7.5, 10, "grass", rows=3), plat(121, 7.5, 2, "stone"),
          plat(123.5, 7.5, 2, "stone"), plat(126, 7.5, 18, "grass", rows=3)]
    O += [ob("checkpoint", 114, 7.5),
          ob("swing_hammer", 131, 4.2, length=2.6, period=2.4, amp=50, phase=0.25),
          ob("slime", 135, 7.5, w=2), ob("coins", 138, 6.8, n=4, dx=0.6),
          ob("finish", 142, 7.5)]
    return {
        "id": "jungle_dash", "name": "Lari Rimba",
        "tagline": "Balapan lewat hutan: palu ayun, lift dan pintu bersakelar.",
        "chips": ["swing_hammer", "conveyor", "steam_vent", "slime"], "mode": "race",
        "time": 120, "kill_y": 11, "qualify": 3,
        "spawn": {"x0": 1, "x1": 5, "y": 8}, "backdrop_world": 2,
        "platforms": P, "obstacles": O,
        "props": [prop("background_palm", 10, 5.5, 1.3), prop("background_palm", 48, 4.5, 1.3),
                  prop("foreground_bush", 20, 7.8), prop("mushroom", 74, 7.2),
                  prop("foreground_rock", 118, 7.3), prop("flag", 142, 5.5)],
    }


def candy_fort():
    P, O, F = [], [], []
    P += [plat(0, 8, 16, "candy", rows=3)]
    O += [ob("spike_trap", 9, 8, period=2.6, up=1.0), ob("coins", 4, 7.3, n=4, dx=0.6)]
    # the roller lane: balls roll back toward the start
    P += [plat(18, 8, 16, "candy", rows=3)]
    O += [ob("roller", 33, 8, interval=6.0, to_x=21, speed=320),
          ob("breakable_box", 26, 8)]
    # a laser gate and a checkpoint
    P += [plat(36, 8, 12, "candy", rows=3)]
    O += [ob("checkpoint", 37, 8), ob("laser", 42, 4.2, len=3, on=1.2, off=1.6, warning=0.5)]
    # crumbling stepping tiles over a gap
    F += [{"n": 3, "x": 49, "y": 8, "dwell": 0.35, "respawn": 2.5, "mat": "candy"},
          {"n": 3, "x": 54, "y": 7.5, "dwell": 0.35, "respawn": 2.5, "mat": "candy"}]
    P += [plat(59, 7.5, 10, "candy", rows=3)]
    # a jelly up to the high road
    O += [ob("bounce_jelly", 66, 7.5, power=1450)]
    P += [plat(68, 4.5, 14, "stone", rows=6)]
    O += [ob("rotating_bar", 75, 3.2, length=3, speed=-1.4), ob("checkpoint", 70, 4.5),
          ob("coins", 78, 3.8, n=4, dx=0.6)]
    # back down, spikes and a second roller
    P += [plat(82, 7, 23, "candy", rows=4)]
    O += [ob("spike_trap", 88, 7, period=2.2, up=0.8), ob("spike_trap", 92, 7, period=2.2,
                                                                  up=0.8),
          ob("roller", 103, 7, interval=6.0, to_x=94, speed=280), ob("checkpoint", 96, 7),
          ob("checkpoint", 104, 7)]
    # pillars to hop across
    x = 106.0
    for y in [7.0, 6.25, 7.0, 6.5, 6.75]:
        P += [plat(x, y, 2, "stone", rows=2)]
        x += 2.5
    P += [plat(118, 7, 26, "candy", rows=4)]
    O += [ob("laser", 124, 3.6, len=3, on=1.0, off=1.4, warning=0.5),
          ob("breakable_box", 129, 7), ob("powerup", 132, 6.3), ob("finish", 141, 7)]
    return {
        "id": "candy_fort", "name": "Benteng Permen",
        "tagline": "Bola permen, laser dan jelly pantul menuju gerbang.",
        "chips": ["roller", "bounce_jelly", "breakable_box", "rotating_bar"], "mode": "race",
        "time": 170, "kill_y": 11, "qualify": 3,
        "spawn": {"x0": 1, "x1": 5, "y": 8}, "backdrop_world": 21,
        "platforms": P, "falling": F, "obstacles": O,
        "props": [prop("background_castle", 30, 4, 1.2), prop("mushroom", 60, 7.2),
                  prop("foreground_rock", 100, 6.8), prop("flag", 141, 5)],
    }


def main():
    doc = {
        "materials": MATERIALS,
        "props": PROPS,
        "arenas": [block_panic(), magma_madness(), pirate_panic(), falling_kingdom(),
                   jungle_dash(), candy_fort()],
    }
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
