#!/usr/bin/env python3
"""Writes the campaign content under data/campaign/: the world catalogue, the world themes, the
layout overrides and the 300 level files. Deterministic: rerun and review the diff."""
import colorsys
import json
import os
import random
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "campaign")

# world: slug, name, tagline (two short lines), mechanic, kind, hazard, obstacle, emblem,
# ground (base), horizon (light), sky middle (accent source)
WORLDS = [
    ("moonlit_ruins", "Moonlit Ruins", "Batu tua runtuh di bawah\ncahaya bulan.", "crumbling_tiles", "crumble", "moon_shadows", "fly", "ghost", "3b5a5a", "6f8fc4", "28407a"),
    ("clocktower_gears", "Clocktower Gears", "Gear raksasa berputar\ndi menara jam.", "rotating_gears", "gear", "steam_burst", "jet", "drop", "6b4a32", "f2c27c", "b06d3f"),
    ("crypt_phase", "Crypt of Phases", "Dinding bayangan muncul\ndan menghilang.", "phase_walls", "phase_wall", "ghost_patrol", "fly", "ghost", "3a3156", "6f5a9c", "35285e"),
    ("volcano_vents", "Volcano Vents", "Ventilasi panas melempar\nke udara.", "heat_vents", "vent", "falling_rocks", "fall", "rock", "3a1f1a", "e0602c", "7a2418"),
    ("troll_castle_bridges", "Troll Castle Bridges", "Jembatan troll bergoyang\ndi atas sungai.", "troll_bridges", "bridge", "log_rollers", "roll", "log", "3f6a42", "d8ecd0", "7fb5d8"),
    ("treehouse_orchard", "Treehouse Orchard", "Buah menggelinding di\nkebun rumah pohon.", "rolling_fruit", "fruit", "fruit_carts", "cart", "apple", "7fa45c", "ffe6b0", "f7c99b"),
    ("lighthouse_bubbles", "Lighthouse Bubbles", "Lift gelembung naik\ndekat mercusuar.", "bubble_lifts", "lift", "tidal_splashes", "jet", "drop", "e9d6a4", "e8fbff", "8fd8ef"),
    ("lollipop_jelly", "Lollipop Jelly", "Trampolin jelly di\nbukit permen.", "jelly_bounce", "bounce", "syrup_puddles", "slow", "jelly", "c97ba6", "fff0e0", "ffc8de"),
    ("pagoda_bamboo", "Pagoda Bamboo", "Bambu pegas melontarkan\nke pagoda.", "bamboo_springs", "spring", "swinging_bamboo", "pendulum", "reed", "397f64", "f0f6d8", "a8d8c0"),
    ("crystal_spire", "Crystal Spire", "Nyalakan sakelar cahaya\ndi gua kristal.", "light_switches", "switch", "crystal_shards", "fall", "shard", "2f3270", "5a4fa8", "2c2a6e"),
    ("carousel_clouds", "Carousel Clouds", "Awan berputar seperti\ncomidi putar.", "rotating_clouds", "orbit", "wind_tunnels", "wind", "cloud", "f6f3ff", "fff4e0", "b8e0ff"),
    ("coral_currents", "Coral Currents", "Arus air mendorong di\nistana karang.", "water_currents", "current", "urchin_bumps", "pulse", "urchin", "d9b48a", "5cc6c8", "1f86a0"),
    ("dino_dunes", "Dino Dunes", "Pasir ambles di antara\ntulang dinosaurus.", "sand_sinks", "sink", "rolling_boulders", "roll", "rock", "c99560", "fff0c8", "f5cf8e"),
    ("snow_village_slides", "Snow Village Slides", "Lantai licin di desa\nbersalju.", "ice_slides", "ice", "snowballs", "roll", "snow", "e8f0fb", "eef4ff", "a6c3e4"),
    ("lantern_market", "Lantern Market", "Karpet berjalan di pasar\nlampion malam.", "belt_conveyors", "belt", "lantern_swings", "pendulum", "lantern", "3d2650", "a0507e", "45276b"),
    ("honey_hive", "Honey Hive", "Madu lengket di menara\nsarang lebah.", "sticky_honey", "honey", "bee_drones", "fly", "bee", "c08e3d", "fff3cc", "ffd77a"),
    ("lightning_mesa", "Lightning Mesa", "Petir menyambar di\nmesa berbadai.", "lightning_marks", "lightning", "wind_bursts", "wind", "bolt", "7a6a5a", "9aa9c0", "56688a"),
    ("observatory_gravity", "Observatory Gravity", "Pad gravitasi di dekat\nobservatorium.", "gravity_pads", "gravity", "meteor_trails", "meteor", "star", "3b3866", "4b3f8a", "232056"),
    ("mushroom_marsh", "Mushroom Marsh", "Jamur trampolin di\nrawa berkabut.", "mushroom_bounce", "mushroom", "spore_clouds", "pulse", "spore", "4a6448", "a8c29a", "557560"),
    ("toy_tower_springs", "Toy Tower Springs", "Balok pegas di menara\nmainan.", "spring_blocks", "coil", "toy_hammers", "hammer", "block", "8b6bb0", "fff3e2", "c6e3f8"),
    ("station_tracks", "Station Tracks", "Pindahkan sakelar rel\ndi stasiun.", "track_switches", "track", "train_crossings", "cart", "train", "6a9a5a", "fff1d4", "bfe0f7"),
    ("prism_palace", "Prism Palace", "Pilih gerbang warna\nyang benar.", "color_gates", "color", "prism_lasers", "beam", "prism", "a58ccf", "fff0f8", "c8b6f0"),
    ("torii_petals", "Torii Petals", "Kelopak sakura tertiup\ndi gerbang torii.", "petal_gusts", "petal", "falling_branches", "fall", "twig", "8fae6a", "fff0e8", "f2c6dc"),
    ("harbor_cranes", "Harbor Cranes", "Crane berayun di\npelabuhan sibuk.", "swinging_cranes", "crane", "steam_pipes", "jet", "drop", "5f6f78", "eef5f0", "b8cfd8"),
    ("jelly_moon_lifts", "Jelly Moon Lifts", "Ubur-ubur mengangkat\ndi laut malam.", "jellyfish_lifts", "jellylift", "glow_pulses", "pulse", "jelly", "1d3d5a", "2f6a9a", "143a66"),
    ("windmill_fields", "Windmill Fields", "Kincir mendorong di\nladang berangin.", "windmill_gusts", "gust", "blade_sweeps", "blade", "blade", "76a46d", "fff6dc", "c5e6f5"),
    ("sky_temple_steps", "Sky Temple Steps", "Awan muncul dan hilang\ndi kuil langit.", "cloud_steps", "cloudstep", "falling_columns", "fall", "pillar", "e8e4d8", "fffaf0", "d2e2f8"),
    ("aurora_ice_arch", "Aurora Ice Arch", "Jembatan aurora di\nbawah langit kutub.", "aurora_bridges", "aurora", "ice_geysers", "jet", "snow", "cfe8f2", "3d7a8a", "1d3f5e"),
    ("tropic_volcano", "Tropic Volcano", "Buah naga bergulir di\ngunung tropis.", "fruit_rolls", "dragonfruit", "magma_springs", "jet", "fruit", "8a3f52", "ffe2b0", "f7b87a"),
    ("crown_of_divividi", "Crown of Divividi", "Portal antarsegmen menuju\nmahkota terakhir.", "finale_portals", "portal", "master_gauntlet", "gauntlet", "crown", "f4ce87", "ffe9b8", "7f9ad8"),
]

HINTS = {
    "crumble": "Lantai batu runtuh bila diinjak terlalu lama.\nTerus bergerak!",
    "portal": "Portal memindahkanmu antarsegmen.\nAmati ke mana kamu keluar.",
}
STAGE_NAMES = ["Pengenalan", "Ritme", "Mekanik", "Platform Gerak", "Timing", "Puzzle",
               "Vertikal", "Kombinasi", "Sprint", "Finale"]
STAGE_WORDS = ["Langkah Pertama", "Irama Awal", "Inti Mekanik", "Pijakan Bergerak", "Tepat Waktu",
               "Teka-teki Segel", "Menanjak", "Paduan", "Lari Cepat", "Puncak"]


def accent_of(hex_mid):
    r, g, b = (int(hex_mid[i:i + 2], 16) / 255 for i in (0, 2, 4))
    h, s, v = colorsys.rgb_to_hsv(r, g, b)
    r, g, b = colorsys.hsv_to_rgb(h, max(0.65, s), 0.9)
    return "%02x%02x%02x" % (round(r * 255), round(g * 255), round(b * 255))


def world_name_id(w):
    return WORLDS[w - 1][1]


def catalogue():
    rows = []
    for i, (slug, name, tag, mech, kind, hazard, obstacle, emblem, ground, horizon, mid) in enumerate(WORLDS):
        rows.append({"world_id": i + 1, "slug": slug, "name": name, "tagline": tag,
                     "colors": {"accent": accent_of(mid), "base": ground, "light": horizon},
                     "primary_mechanic": mech, "primary_hazard": hazard})
    return {"worlds": rows}


def theme(i):
    slug, name, tag, mech, kind, hazard, obstacle, emblem, *_ = WORLDS[i]
    w = i + 1
    return {"surface": kind, "obstacle": obstacle, "emblem": emblem, "landmark": slug,
            "hint": HINTS.get(kind, "Kenali %s dan atur waktu lompatanmu." % name),
            "period": round(3.2 - 0.03 * w, 2), "active_fraction": 0.25, "travel": 32.0,
            "push": 80.0 + w, "bounce_speed": 620.0, "crumble_delay": 0.58, "restore_delay": 1.65}


def still_width(rng, lo, hi):
    # Still platforms are under 4 or from 5.1 units wide (traps never overhang them).
    return round(rng.uniform(max(lo, 5.1), hi), 1)


def level(world, stage):
    slug, name, tag, mech, kind, hazard, *_ = WORLDS[world - 1]
    rng = random.Random(world * 1000 + stage)
    count = 10 + stage + world // 8
    plats, hazards, coins, x = [], [], [], 0.0
    for i in range(count):
        moving = stage >= 4 and i not in (0, count - 1) and i % 5 == 3
        if stage == 1:
            width = round(rng.uniform(8.0, 11.0), 1)
        elif moving:
            width = round(rng.uniform(5.2, 6.0), 1)
        else:
            width = still_width(rng, 5.1, 9.5 - stage * 0.25)
        plats.append({"index": i + 1, "center_x": round(x + width / 2, 2), "width": width,
                      "height": 0.0, "moving": moving,
                      "motion_distance": 1.5 if moving else 0.0})
        x += width + 1.5
    # Mechanic tiles: every fourth inner still platform.
    for p in plats[2:-1:4]:
        if not p["moving"]:
            hazards.append({"kind": mech, "platform_index": p["index"], "position_x": p["center_x"]})
    # The world's hazard on a couple of wide platforms from stage 2.
    if stage >= 2:
        wide = [p for p in plats[3:-2] if not p["moving"] and p["width"] >= 6.0
                and all(h["platform_index"] != p["index"] for h in hazards)]
        for p in wide[: 1 + stage // 4]:
            hazards.append({"kind": hazard, "platform_index": p["index"], "position_x": p["center_x"]})
    for p in plats[1::2]:
        coins.append({"x": p["center_x"], "y": p["height"] + 1.2, "amount": 1})
    checkpoints = [plats[count // 2]["index"]]
    if stage >= 7:
        checkpoints = [plats[count // 3]["index"], plats[2 * count // 3]["index"]]
    n = (world - 1) * 10 + stage
    lid = "W%02d-L%02d" % (world, stage)
    return {"level_id": lid, "name": "%s %s" % (name, STAGE_WORDS[stage - 1]),
            "world_id": world, "level_in_world": stage, "random_seed": 7919 * n + 17,
            "primary_mechanic": mech, "secondary_hazard": hazard, "platforms": plats,
            "hazards": hazards, "checkpoint_platform_indices": checkpoints, "coin_spawns": coins,
            "goal": {"runes_required": 2 if stage == 6 else (3 if stage == 10 and world >= 20 else 0)},
            "teaching_goal": "Kenali %s: %s." % (name, tag.replace("\n", " ").rstrip(".").lower()),
            "stage_label": STAGE_NAMES[stage - 1]}


def overrides():
    gentle = ["W%02d-L%02d" % (w, s) for w in (1, 2, 3) for s in range(1, 4)]
    return {"gentle": gentle, "blueprint": [], "traps_light": ["W01-L04", "W01-L05", "W02-L04"],
            "traps_off": ["W01-L01"]}


def write(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(value, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else ROOT
    write(os.path.join(root, "world_catalog_30.json"), catalogue())
    write(os.path.join(root, "layout_overrides.json"), overrides())
    for i in range(30):
        write(os.path.join(root, "scenes", "campaign", "worlds", WORLDS[i][0] + ".json"), theme(i))
        for s in range(1, 11):
            write(os.path.join(root, "levels", "world_%02d" % (i + 1), "level_%02d.json" % s), level(i + 1, s))


if __name__ == "__main__":
    main()
