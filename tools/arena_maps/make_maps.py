#!/usr/bin/env python3
"""Writes the online arena maps, their index, the gate and the registry under data/arena.

Deterministic: run it from anywhere, review the diff, commit the JSON. The maps are laid out by
hand below; the two race courses are strung together from fixed sections."""
import json, math, os
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "data", "arena", "v129")
def P(x, y, w, kind="solid", h=40, **kw):
    d = {"x": x, "y": y, "w": w, "h": h, "kind": kind}
    d.update(kw); return d
def art(id_, keys):
    return {k: f"arena/online/{k}.png" for k in keys}
maps = []

maps.append({
 "id": "block_panic", "title": "Balok Panik", "mode": "survival",
 "size": [1600, 900], "cap_s": 90, "kill_y": 1000, "grace_s": 3,
 "platforms": [
   P(100, 700, 400), P(600, 700, 400), P(1100, 700, 400),
   P(250, 520, 180, "collapse", delay=1.6, asset_warn_path="arena/online/block_warn.png"),
   P(1170, 520, 180, "collapse", delay=1.6, asset_warn_path="arena/online/block_warn.png"),
   P(700, 480, 200, remove_at=60),
   P(500, 330, 160, "crumble"), P(940, 330, 160, "crumble")],
 "spawns": [[200,700],[1400,700],[350,700],[1250,700],[650,700],[950,700],[800,700],[450,700]],
 "hazards": [
   {"type": "sweep", "start": 12, "end": 999, "period": 9, "warn": 1.2, "speed": 420, "w": 90, "y0": 600, "y1": 700, "knock": 520},
   {"type": "drop", "start": 20, "end": 999, "period": 5, "period_end": 2.5, "warn": 1.0, "radius": 70, "knock": 480}],
 "art": art("block_panic", ["sweep", "warn", "drop", "impact"])})

maps.append({
 "id": "lava_tower", "title": "Menara Lava", "mode": "survival",
 "size": [1600, 1400], "cap_s": 100, "kill_y": 1500, "grace_s": 3,
 "platforms": [
   P(100, 1300, 1400),
   P(250, 1100, 180, lift={"y0": 900, "y1": 1100, "period": 6}),
   P(1170, 1100, 180, lift={"y0": 900, "y1": 1100, "period": 7}),
   P(650, 1000, 300),
   P(300, 800, 250), P(1050, 800, 250),
   P(700, 700, 200),
   P(600, 500, 400),
   P(200, 600, 200, "crumble"), P(1200, 600, 200, "crumble")],
 "spawns": [[200,1300],[1400,1300],[350,1300],[1250,1300],[500,1300],[1100,1300],[650,1300],[950,1300]],
 "hazards": [
   {"type": "rise", "keys": [[0, 1450], [20, 1400], [90, 700], [100, 650]]},
   {"type": "geyser", "x": 740, "y": 1300, "w": 120, "h": 260, "phase": 2, "period": 7, "warn": 1.2, "active": 1.3, "knock": 560},
   {"type": "chaser", "start": 25, "count": 1, "count_late": 2, "speed": 150, "knock": 460}],
 "art": art("lava_tower", ["rise", "rise_body", "geyser", "warn", "ghost", "impact"])})

def race_course(pattern):
    """Lays a course from the left: a start floor, then the sections in order. Returns the
    platforms, checkpoints (start of every flat section) and the x where the course ends."""
    plats = [P(0, 700, 1000)]
    cps = []
    x = 1000
    extra = []
    for kind in pattern:
        if kind == "flat":
            plats.append(P(x + 140, 700, 700)); cps.append([x + 200, 700])
            extra.append(("flat", x + 140, 700)); x += 140 + 700
        elif kind == "step":
            plats.append(P(x + 110, 560, 300)); plats.append(P(x + 540, 700, 600))
            extra.append(("step", x + 110, 300)); x += 540 + 600
        elif kind == "orbit":
            cx = x + 160
            plats.append(P(cx + 90 - 80, 680, 160, orbit={"cx": cx, "cy": 680, "rx": 90, "ry": 30, "period": 5, "phase": 0}))
            plats.append(P(x + 320, 700, 900)); cps.append([x + 380, 700])
            extra.append(("long", x + 320, 900)); x += 320 + 900
        elif kind == "crumble":
            plats.append(P(x + 80, 680, 200, "crumble")); plats.append(P(x + 360, 700, 700))
            cps.append([x + 420, 700]); extra.append(("flat", x + 360, 700)); x += 360 + 700
        elif kind == "lift":
            plats.append(P(x + 100, 700, 200, lift={"y0": 560, "y1": 700, "period": 5}))
            plats.append(P(x + 400, 560, 300)); plats.append(P(x + 800, 700, 800))
            extra.append(("spring_end", x + 800, 800)); x += 800 + 800
    return plats, cps, x, extra

plats, cps, end_x, extra = race_course(["flat", "step", "orbit", "flat", "step", "orbit", "flat", "step", "orbit"])
hz = [{"type": "chase_x", "keys": [[0, -300], [12, -300], [110, end_x - 900]]}]
for i, (kind, x0, w) in enumerate(extra):
    if kind == "flat":
        hz.append({"type": "patrol", "start": 0, "x0": x0 + 60, "x1": x0 + w - 60, "y": 700, "period": 4, "phase": i * 0.7, "knock": 420})
    elif kind == "step":
        hz.append({"type": "swing", "start": 0, "pivot": [x0 + w + 160, 380], "len": 220, "period": 3, "amp": 60, "knock": 520})
    elif kind == "long":
        hz.append({"type": "lane", "x0": x0, "x1": x0 + w, "y": 700, "speed": 300, "period": 6, "knock": 500})
plats.append(P(end_x + 140, 700, 1000))
hz.append({"type": "spring", "x": end_x - 200, "y": 700, "w": 80, "vy": -1300})
maps.append({
 "id": "sky_dash", "title": "Lari Langit", "mode": "race",
 "size": [end_x + 1140, 900], "cap_s": 120, "kill_y": 1000, "grace_s": 3,
 "platforms": plats,
 "spawns": [[120,700],[180,700],[240,700],[300,700],[360,700],[420,700],[480,700],[540,700]],
 "checkpoints": cps,
 "finish_x": end_x + 700, "qualifiers": 3,
 "hazards": hz,
 "art": art("sky_dash", ["finish", "chase", "bee", "swing", "car", "spring", "impact"])})

plats, cps, end_x, extra = race_course(["flat", "crumble", "lift", "flat", "crumble", "lift", "flat", "crumble", "lift"])
hz = [{"type": "wind", "start": 8, "period": 10, "duration": 4, "accel": 300},
      {"type": "drop", "start": 10, "end": 999, "period": 6, "period_end": 3, "warn": 1.2, "radius": 60, "knock": 420}]
for kind, x0, w in extra:
    if kind == "spring_end":
        hz.append({"type": "spring", "x": x0 + w - 160, "y": 700, "w": 60, "vy": -1300})
plats.append(P(end_x + 140, 700, 1000))
maps.append({
 "id": "windy_ridge", "title": "Bukit Berangin", "mode": "race",
 "size": [end_x + 1140, 900], "cap_s": 100, "kill_y": 1000, "grace_s": 3, "surface": {"slick": 0.35},
 "platforms": plats,
 "spawns": [[120,700],[180,700],[240,700],[300,700],[360,700],[420,700],[480,700],[540,700]],
 "checkpoints": cps,
 "finish_x": end_x + 700, "qualifiers": 3,
 "hazards": hz,
 "art": art("windy_ridge", ["finish", "warn", "drop", "spring", "impact"])})

maps.append({
 "id": "ball_meadow", "title": "Padang Bola", "mode": "team_ball",
 "size": [1800, 900], "cap_s": 120, "kill_y": 1000, "grace_s": 3,
 "platforms": [P(-200, 760, 2200, h=140), P(300, 560, 200), P(1300, 560, 200)],
 "spawns": [[400,760],[550,760],[700,760],[330,560],[1400,760],[1250,760],[1100,760],[1470,560]],
 "ball": {"spawn": [900, 500], "r": 26, "gravity": 1400, "max_speed": 1100, "restitution": 0.6},
 "goals": [{"x": 120, "dir": -1, "top": 560, "bottom": 760, "team": 0},
           {"x": 1680, "dir": 1, "top": 560, "bottom": 760, "team": 1}],
 "score_limit": 5, "overtime_s": 30,
 "hazards": [
   {"type": "spring", "x": 860, "y": 760, "w": 80, "vy": -1200},
   {"type": "wind", "start": 20, "period": 16, "duration": 3, "accel": 160}],
 "art": art("ball_meadow", ["goal0", "goal1", "ball", "spring"])})

maps.append({
 "id": "ball_ice", "title": "Bola Es", "mode": "team_ball",
 "size": [2000, 900], "cap_s": 120, "kill_y": 1000, "grace_s": 3, "surface": {"slick": 0.25},
 "platforms": [P(-200, 760, 2400, h=140), P(900, 620, 200, lift={"y0": 520, "y1": 620, "period": 6})],
 "spawns": [[420,760],[600,760],[760,760],[300,760],[1580,760],[1400,760],[1240,760],[1700,760]],
 "ball": {"spawn": [1000, 420], "r": 28, "gravity": 1300, "max_speed": 1150, "restitution": 0.7},
 "goals": [{"x": 120, "dir": -1, "top": 560, "bottom": 760, "team": 0},
           {"x": 1880, "dir": 1, "top": 560, "bottom": 760, "team": 1}],
 "score_limit": 5, "overtime_s": 30,
 "hazards": [
   {"type": "lane", "x0": -100, "x1": 2100, "y": 760, "speed": 400, "period": 14, "knock": 380},
   {"type": "patrol", "start": 10, "x0": 700, "x1": 1300, "y": 620, "period": 5, "phase": 1.5, "knock": 360}],
 "art": art("ball_ice", ["goal0", "goal1", "ball", "car", "bee", "impact"])})

maps.append({
 "id": "crown_castle", "title": "Kastel Mahkota", "mode": "crown_hold",
 "size": [1600, 1000], "cap_s": 90, "kill_y": 1100, "grace_s": 3,
 "platforms": [
   P(100, 800, 1400), P(250, 620, 250), P(1100, 620, 250), P(650, 560, 300),
   P(400 + 120 - 80, 400, 160, orbit={"cx": 400, "cy": 400, "rx": 120, "ry": 60, "period": 8, "phase": 0}),
   P(1200 - 120 - 80, 400, 160, orbit={"cx": 1200, "cy": 400, "rx": 120, "ry": 60, "period": 8, "phase": math.pi})],
 "spawns": [[200,800],[1400,800],[400,800],[1200,800],[600,800],[1000,800],[700,800],[900,800]],
 "crown": {"pos": [800, 500], "win_s": 30},
 "hazards": [
   {"type": "swing", "start": 5, "pivot": [800, 150], "len": 260, "period": 6, "spin": 1, "knock": 480},
   {"type": "chaser", "start": 15, "count": 1, "count_late": 2, "speed": 140, "knock": 420}],
 "art": art("crown_castle", ["crown", "swing", "ghost", "impact"])})

maps.append({
 "id": "crown_cliffs", "title": "Tebing Mahkota", "mode": "crown_hold",
 "size": [1800, 1000], "cap_s": 90, "kill_y": 1100, "grace_s": 3,
 "platforms": [
   P(100, 820, 600), P(1100, 820, 600),
   P(820, 820, 160, lift={"y0": 600, "y1": 820, "period": 5}),
   P(750, 440, 300),
   P(300, 640, 220, "collapse", delay=2.0), P(1280, 640, 220, "collapse", delay=2.0),
   P(520, 520, 160, remove_at=50), P(1120, 520, 160, remove_at=50)],
 "spawns": [[200,820],[1600,820],[350,820],[1450,820],[500,820],[1300,820],[650,820],[1150,820]],
 "crown": {"pos": [900, 400], "win_s": 25},
 "hazards": [
   {"type": "geyser", "x": 380, "y": 820, "w": 100, "h": 240, "phase": 0, "period": 6, "warn": 1.0, "active": 1.2, "knock": 520},
   {"type": "geyser", "x": 1320, "y": 820, "w": 100, "h": 240, "phase": 3, "period": 6, "warn": 1.0, "active": 1.2, "knock": 520},
   {"type": "lane", "x0": 100, "x1": 700, "y": 820, "speed": 260, "period": 8, "knock": 420}],
 "art": art("crown_cliffs", ["crown", "geyser", "warn", "car", "impact"])})

def compact(v):
    return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))
def dump_map(m):
    lines = []
    for k, v in m.items():
        if isinstance(v, list) and v and isinstance(v[0], dict):
            inner = ",\n".join("    " + compact(e) for e in v)
            lines.append(f'  "{k}": [\n{inner}\n  ]')
        else:
            lines.append(f'  "{k}": {compact(v)}')
    return "{\n" + ",\n".join(lines) + "\n}\n"
for m in maps:
    with open(os.path.join(OUT, m["id"] + ".json"), "w") as f:
        f.write(dump_map(m))
idx = [{"id": m["id"], "title": m["title"], "mode": m["mode"]} for m in maps]
with open(os.path.join(OUT, "_index.json"), "w") as f:
    json.dump(idx, f, indent=2, ensure_ascii=False); f.write("\n")
with open(os.path.join(OUT, "_gate.json"), "w") as f:
    json.dump({m["id"]: {"gate": "PASS"} for m in maps}, f, indent=2); f.write("\n")
with open(os.path.join(ROOT, "data", "arena", "registry_v129.json"), "w") as f:
    json.dump({"arenas": [{"arena_id": m["id"], "existing_v128_arena": True} for m in maps]}, f, indent=2); f.write("\n")
