/*
 * Runs and draws the level's traps, with a single node type that branches on its kind string. A
 * record is read by configure(), enter_tree() gives the solid kinds a body, and each tick
 * physics_process() moves the trap, tests the runner's box and acts on the player or the run.
 * Stepping and drawing share armed, phase (time since arming, for the kinds that advance it),
 * warning and spent, whose sense differs by kind: collapsed, defeated, door open or spikes down.
 * draw() only reads this state, and reset() takes it back to the start, also at the end of each
 * cycle of the repeating kinds.
 */
#include "src/race/level_trap.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/math/math_util.hpp"
#include "engine/render/font.hpp"
#include "src/race/race_game.hpp"
#include "src/race/ruvu_player.hpp"
#include "src/ui/theme_builder.hpp"

namespace tumblo {

namespace {

constexpr const char* SPIKE_KINDS[] = {"hidden_spike",   "bait_coin",       "trap_button",
                                       "fake_safe_zone", "fake_checkpoint", "fake_finish"};
// A kind missing from this list is handled as a spike trap by spike_family(), so a new kind needs
// an entry here besides its branches in physics_process() and draw().
constexpr const char* KNOWN_KINDS[] = {
    "hidden_spike",    "bait_coin",     "trap_button",      "fake_safe_zone",
    "fake_checkpoint", "fake_finish",   "fake_platform",    "disappearing_bridge",
    "reveal_platform", "moving_block",  "misleading_arrow", "reverse_control",
    "gravity_zone",    "teleport_trap", "spring_trap",      "moving_saw",
    "falling_ceiling", "enemy_ambush",  "mimic_block",      "chasing_wall",
    "timed_door",      "boss"};

// Messages.
constexpr const char* MSG_SPIKE = "Terlihat aman bukan berarti aman.";
constexpr const char* MSG_SAW = "Gergajinya punya jadwal sendiri.";
constexpr const char* MSG_CEILING = "Langit-langit juga ingin ikut bermain.";
constexpr const char* MSG_ENEMY = "Coba mendarat di kepala si penyamar.";
constexpr const char* MSG_BULLET = "Proyektilnya selalu memberi jeda.";
constexpr const char* MSG_WALL = "Jangan menunggu dinding menyusul.";
constexpr const char* MSG_DOOR = "Amati ritme pintu: hijau berarti aman.";
constexpr const char* TOAST_CHALLENGE = "Gerbang palsu! Duri baru menyala setelah kilatan merah.";
constexpr const char* TOAST_STAR_WALL = "Bintangnya membangunkan dinding. Terus maju!";
constexpr const char* TOAST_COIN = "Koinnya ternyata sakelar duri. Lihat kilatan di depan!";
constexpr const char* TOAST_REVEAL = "Diam sebentar… pijakan rahasianya muncul!";
constexpr const char* TOAST_SECRET = "Lorong rahasia! Koin bonus menunggu di atas.";
constexpr const char* TOAST_TELEPORT = "Jalan pintas… atau jalan pulang?";
constexpr const char* MSG_BOSS_BODY = "Pijak kepala raja saat ia melayang rendah.";
constexpr const char* MSG_BOSS_STRIKE = "Cahaya merah menandai serangan berikutnya.";
// A printf format that step_boss() fills with the hit points left, so it must keep exactly one %d.
// Text beyond the 48-byte buffer there would be cut.
constexpr const char* TOAST_BOSS_HIT = "Raja Troll: %d / 3";
constexpr const char* TOAST_BOSS_DOWN = "Mahkotanya jatuh. Gerbang terbuka!";
// Drawn texts: the misleading arrow's question and a sleeper's snore.
constexpr const char* ARROW_TEXT = "FINISH?";
constexpr int ARROW_TEXT_SIZE = 15;
constexpr const char* SLEEP_TEXT = "z Z";
constexpr int SLEEP_TEXT_SIZE = 17;
constexpr double BOSS_GUARD = 1.2;
constexpr double BOSS_BOUNCE = -700;

// Timings (s) and motions (px, px/s).
constexpr double SPIKE_HOT = 0.85;
// Counted from arming, so it includes the delay; what remains after the hot span is a pause before
// the trap can arm again.
constexpr double SPIKE_CYCLE = 2.8;
constexpr double SPIKE_BAND = 30;
constexpr double PLATFORM_CYCLE = 3.2;
constexpr double CEILING_SPEED = 650;
// Limits the ceiling's bottom edge, measured from origin.y, not the distance fallen: a block 32 px
// high drops 203 px.
constexpr double CEILING_DROP = 235;
constexpr double CEILING_CYCLE = 2.5;
constexpr double WALL_CYCLE = 7;
// Door times count from the start of a cycle: open from 0 to 1.7, with the warning from 1.2 on,
// then closed until 3.4.
constexpr double DOOR_CYCLE = 3.4;
constexpr double DOOR_OPEN = 1.7;
constexpr double DOOR_WARN = 1.2;
// This gap and SPRING_GAP are measured on t, which each use sets back to 0. As reset() clears t
// too, the trap also idles for that long after a reset.
constexpr double TELEPORT_GAP = 0.9;
constexpr double SPRING_GAP = 0.7;
constexpr double SPRING_SPEED = -830;
constexpr double STOMP_BOUNCE = -470;
constexpr double BULLET_SPEED = 160;
// Together with BULLET_SPEED this limits a shot to 160 * 3.5 = 560 px.
constexpr double BULLET_LIFE = 3.5;

engine::Rect2 grown(const engine::Rect2& r, double n) {
  return r.grow(n);
}

bool meets(const engine::Rect2& a, const engine::Rect2& b) {
  return a.intersects(b);
}

}  // namespace

LevelTrap::LevelTrap(std::string name) : Node2D(std::move(name)) {}

// A value of another type is treated like a missing key and yields def, so callers need no checks
// of their own.
double LevelTrap::num(const char* key, double def) const {
  return info.contains(key) && info[key].is_number() ? info[key].get<double>() : def;
}

std::string LevelTrap::text(const char* key, const std::string& def) const {
  return info.contains(key) && info[key].is_string() ? info[key].get<std::string>() : def;
}

bool LevelTrap::spike_family() const {
  if (std::find(std::begin(SPIKE_KINDS), std::end(SPIKE_KINDS), kind) != std::end(SPIKE_KINDS))
    return true;
  return std::find(std::begin(KNOWN_KINDS), std::end(KNOWN_KINDS), kind) == std::end(KNOWN_KINDS);
}

// Has to run before the node enters the tree, because enter_tree() builds the body from kind and
// size. A record that is not an object counts as empty, which gives a 64 x 32 hidden_spike at (0,
// 0). Timers and flags are not touched here; reset() takes care of those.
void LevelTrap::configure(const engine::Json& record, RaceGame* run) {
  info = record.is_object() ? record : engine::Json::object();
  game = run;
  kind = text("kind", "hidden_spike");
  origin = engine::Vec2(num("x", 0), num("y", 0));
  position = origin;
  size = engine::Vec2(num("w", 64), num("h", 32));
}

void LevelTrap::enter_tree() {
  Node2D::enter_tree();
  // Keeps a second entry into the tree from adding another body.
  if (_body) return;
  bool solid =
      kind == "fake_platform" || kind == "disappearing_bridge" || kind == "reveal_platform";
  if (!solid && kind != "moving_block") return;
  std::unique_ptr<engine::PhysicsBody2D> b;
  // The block travels during play and so gets the body type made for being moved by code; the
  // other solid kinds stay in place.
  if (kind == "moving_block")
    b = std::make_unique<engine::AnimatableBody2D>("Body");
  else
    b = std::make_unique<engine::StaticBody2D>("Body");
  b->collision_layer = 1;
  b->collision_mask = 0;
  b->add_shape(engine::Shape2D::rectangle(size), size * 0.5);
  _body = add_child(std::move(b));
  // The platform cannot be stood on until physics_process() reveals it. reset() restores this same
  // state.
  if (kind == "reveal_platform") _body->set_shape_disabled(0, true);
}

// Starts the trap at phase 0. A call while it is armed or spent does nothing, so the step code can
// call it on successive ticks without restarting the timer or repeating the sound.
void LevelTrap::activate() {
  if (armed || spent) return;
  armed = true;
  phase = 0;
  if (game) {
    if (kind == "moving_saw")
      game->sound("saw");
    else if (kind == "hidden_spike" || kind == "bait_coin" || kind == "trap_button" ||
             kind == "fake_safe_zone")
      game->sound("spike");
    else
      game->sound("trap");
    if (game->player) game->player->surprise();
  }
  // A challenge finish also sets off the traps that name fake_finish as their trigger. armed is
  // already true at this point, so a chain leading back here ends at the guard on top.
  // challenge_sent is cleared by reset(), so the next arming sets them off again.
  if (kind == "fake_finish" && info.value("challenge", false) && !challenge_sent && game) {
    challenge_sent = true;
    game->toast(TOAST_CHALLENGE);
    for (RacePiece* p : game->trap_nodes) {
      auto* other = dynamic_cast<LevelTrap*>(p);
      if (other && other != this && other->text("trigger", "near") == "fake_finish")
        other->activate();
    }
  }
}

// Both the name and the index of the collected item must match the record. Without collect_index
// the wanted index is -1.
void LevelTrap::on_collect(const std::string& collected, int index) {
  if (text("trigger", "near") != collected || static_cast<int>(num("collect_index", -1)) != index)
    return;
  activate();
  if (!game) return;
  if (collected == "star" && kind == "chasing_wall")
    game->toast(TOAST_STAR_WALL);
  else if (collected == "coin")
    game->toast(TOAST_COIN);
}

// Returns the trap to its origin and to the unarmed state. Clearing t also restarts the motions
// and gaps that are timed by it. Only a boss gets its hit points back, as no other kind uses them.
void LevelTrap::reset() {
  position = origin;
  t = phase = still_time = invincible = 0;
  shots = 0;
  armed = spent = warning = challenge_sent = false;
  bullets.clear();
  if (kind == "boss") hp = 3;
  // Makes a collapsed bridge solid again and hides a revealed platform; the body of a moving block
  // simply stays enabled.
  if (_body) _body->set_shape_disabled(0, kind == "reveal_platform");
  queue_redraw();
}

// Uses the same time window as step_spikes(), and the two must stay in step. Kinds outside the
// spike family report false even while they can kill.
bool LevelTrap::hot() const {
  if (spike_family()) {
    double d = num("delay", 0.55);
    return armed && phase >= d && phase < d + SPIKE_HOT;
  }
  return false;
}

void LevelTrap::kill(const std::string& message) {
  if (game) game->kill_player(message);
}

void LevelTrap::step_spikes(double dt, const engine::Rect2& box) {
  // These three arm only when the runner is within 8 px of the rectangle, the rest of the family
  // at 100 px. A record with a trigger other than near skips this test and waits for activate()
  // from elsewhere.
  bool tight = kind == "trap_button" || kind == "fake_safe_zone" || kind == "fake_finish";
  if (text("trigger", "near") == "near" && !armed && meets(box, grown(rect(), tight ? 8 : 100)))
    activate();
  if (!armed) return;
  double d = num("delay", 0.55);
  phase += dt;
  // With the default delay of 0.55 the warning lasts until 0.55, the spikes are up until 1.40, and
  // they stay down until 2.8. spent is true both before and after the hot span, which is what
  // draw() goes by.
  warning = phase < d;
  bool is_hot = phase >= d && phase < d + SPIKE_HOT;
  spent = !is_hot;
  if (is_hot) {
    // Only the lowest 30 px of the rectangle kill. At the default height of 32 this band begins 2
    // px below the top.
    engine::Rect2 band(position.x, position.y + size.y - SPIKE_BAND, size.x, SPIKE_BAND);
    if (meets(box, band)) kill(MSG_SPIKE);
  }
  // This clears armed as well, so a trap with the near trigger arms again on the next tick if the
  // runner is still in range.
  if (phase > SPIKE_CYCLE) reset();
}

// Waits for the player to come near its home spot, holds still during the warning, then moves by
// mode, shoots and tests contact. Once it has been stomped, spent stops the whole step until
// reset(), bullets in flight included.
void LevelTrap::step_enemy(double dt, const engine::Rect2& box, engine::Vec2 feet) {
  if (spent) return;
  RuvuPlayer* p = game->player;
  bool near = std::abs(feet.x - (origin.x + size.x / 2)) < NEAR_RANGE;
  if (near && !armed) activate();
  if (!armed) return;
  std::string mode = text("mode", "ambush");
  double r = num("range", 30);
  phase += dt;
  warning = phase < (mode == "sleep" ? 0.9 : 0.55);
  if (!warning) {
    if (mode == "chase") {
      // Follows the player at 95 px/s at most but stays within r of its origin: the default range
      // of 30 leaves it a strip 60 px wide.
      position.x =
          std::clamp(engine::move_toward(position.x, feet.x, 95 * dt), origin.x - r, origin.x + r);
    } else if (mode == "fly") {
      // Sways r to each side while bobbing between 28 and 4 px above its origin.
      position = origin + engine::Vec2(r * std::sin(2 * t), -16 + 12 * std::sin(3 * t));
    } else if (mode == "rhythm") {
      position.x = origin.x + r * std::sin(3.5 * t);
    } else {
      position.x = origin.x + r * std::sin(1.6 * t);
    }
    // shots serves as the schedule: the first bullet leaves after 1.2 s of phase, the next after
    // 3.4 and 5.6, each aimed at the side the player is on at that moment.
    if (mode == "shooter" && phase > 1.2 + 2.2 * shots) {
      ++shots;
      double dir = feet.x < position.x ? -1 : 1;
      bullets.push_back(
          Bullet{position + engine::Vec2(0, 12), engine::Vec2(dir * BULLET_SPEED, 0), BULLET_LIFE});
    }
  }
  // Going backwards lets erase() remove the current bullet without shifting one that has not been
  // visited yet.
  for (size_t i = bullets.size(); i-- > 0;) {
    Bullet& b = bullets[i];
    b.p += b.v * dt;
    b.life -= dt;
    if (meets(box, engine::Rect2(b.p.x - 7, b.p.y - 7, 14, 14))) {
      kill(MSG_BULLET);
      return;
    }
    if (b.life <= 0) bullets.erase(bullets.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (meets(box, rect())) {
    // A stomp needs a fall faster than 90 px/s and feet less than 18 px below the top edge; any
    // other contact kills, such as walking into its side.
    if (p->velocity.y > 90 && feet.y < position.y + 18) {
      spent = true;
      p->velocity.y = STOMP_BOUNCE;
      game->stomp(position);
      game->burst(position, engine::Color::hex("ffcf71"));
      game->sound("trap");
    } else {
      kill(MSG_ENEMY);
    }
  }
}

// World rectangle of strike i, tied to the origin and not to the drifting boss: it starts at
// origin.x - 170, - 40 or + 90. The y of 530 is a fixed level coordinate and ignores origin.y.
engine::Rect2 LevelTrap::boss_zone(int i) const {
  return engine::Rect2(origin.x - 170 + 130 * i, 530, 65, 30);
}

// Here position is the centre of the boss, whereas for the other kinds it is the top-left corner.
// The tests go from stomp to body to strikes, and the first one that applies ends the tick.
void LevelTrap::step_boss(const engine::Rect2& box) {
  if (hp <= 0) return;
  RuvuPlayer* p = game->player;
  position = origin + engine::Vec2(34 * std::sin(0.8 * t), 25 * std::sin(1.5 * t));
  engine::Vec2 c = position;
  engine::Rect2 head(c.x - 45, c.y - 44, 90, 22), body(c.x - 42, c.y - 33, 84, 74);
  // The head comes before the body because their boxes overlap from 33 to 22 px above the centre;
  // in the other order a landing on the head would kill. Comparing with exactly 0 works because
  // physics_process() clamps the timer there.
  if (invincible == 0 && meets(box, head) && p->velocity.y > 70) {
    hp -= 1;
    game->stomp(c);
    invincible = BOSS_GUARD;
    p->velocity.y = BOSS_BOUNCE;
    game->burst(c, engine::Color::hex("d7ff45"));
    game->sound("boss");
    char text[48];
    std::snprintf(text, sizeof text, TOAST_BOSS_HIT, hp);
    game->toast(text);
    if (hp <= 0) {
      game->boss_defeated = true;
      game->toast(TOAST_BOSS_DOWN);
    }
    // Leaving now keeps a strike from hitting the player in the tick of the stomp. In later ticks
    // invincible suspends only the head and body tests, not the strikes.
    return;
  }
  if (invincible == 0 && meets(box, body)) {
    kill(MSG_BOSS_BODY);
    return;
  }
  // Each lost hit point shortens the cycle and adds a strike: 2.7 s with one zone at 3 hp, 2.4 s
  // with two at 2 hp, 2.1 s with three at 1 hp. The first 0.7 s warn and the next 0.4 s kill.
  double period = 2.7 - 0.3 * (3 - hp);
  double cyc = engine::fposmod(t, period);
  warning = cyc < 0.7;
  if (cyc >= 0.7 && cyc < 1.1)
    for (int i = 0; i <= 3 - hp && i < 3; ++i)
      if (meets(box, boss_zone(i))) {
        kill(MSG_BOSS_STRIKE);
        return;
      }
}

// Nothing advances while the run is stopped or paused or the player is frozen, so timers resume
// where they were. The helpers called below rely on this check when they use game and player
// without testing them.
void LevelTrap::physics_process(double dt) {
  if (!game || !game->playing || game->paused || !game->player || game->player->frozen) return;
  RuvuPlayer* p = game->player;
  t += dt;
  // Stopping at exactly 0 matters to step_boss(), which compares with 0.
  invincible = std::max(0.0, invincible - dt);
  engine::Vec2 feet = p->global_position();
  engine::Rect2 box = p->runner_box();
  // Measures horizontal distance from the middle of the home spot only, so a player far above or
  // below also counts as near.
  bool near = std::abs(feet.x - (origin.x + size.x / 2)) < NEAR_RANGE;

  if (spike_family()) {
    step_spikes(dt, box);
  } else if (kind == "fake_platform" || kind == "disappearing_bridge") {
    // The feet may be up to 12 px past either end and must be within 10 px of the top edge, so
    // running underneath does not start the collapse.
    bool on_top = feet.x > position.x - 12 && feet.x < position.x + size.x + 12 &&
                  std::abs(feet.y - position.y) < 10;
    if (!armed && !spent && on_top) {
      armed = true;
      phase = 0;
      game->sound("trap");
    }
    // armed stays true after the collapse so that phase keeps counting: solid until 0.48 by
    // default, gone until 3.2, then restored by reset().
    if (armed) {
      phase += dt;
      if (!spent && phase > num("delay", 0.48)) {
        spent = true;
        if (_body) _body->set_shape_disabled(0, true);
      }
      if (phase > PLATFORM_CYCLE) reset();
    }
  } else if (kind == "reveal_platform") {
    // The timer needs unbroken stillness on the floor; a step, a jump or leaving the area starts
    // it again from 0.
    if (near && std::abs(p->velocity.x) < 8 && p->is_on_floor())
      still_time += dt;
    else
      still_time = 0;
    if (!armed && still_time >= num("delay", 0.45)) {
      activate();
      if (_body) _body->set_shape_disabled(0, false);
      game->toast(TOAST_REVEAL);
    }
  } else if (kind == "moving_block") {
    if (near && !armed) activate();
    if (armed) {
      // Without a valid target point the block slides 80 px to the right of its origin.
      engine::Vec2 target = origin + engine::Vec2(80, 0);
      if (info.contains("target") && is_point(info["target"])) target = to_point(info["target"]);
      engine::Vec2 d = target - position;
      double step = num("speed", 100) * dt;
      // Landing on the target when it is within one step avoids overshooting and also avoids
      // normalising a zero vector once the block has arrived.
      position = d.length() <= step ? target : position + d.normalized() * step;
    }
  } else if (kind == "reverse_control" || kind == "gravity_zone") {
    if (meets(box, rect())) {
      if (kind == "reverse_control")
        p->reverse_controls = true;
      else
        p->gravity_scale = 0.5;
    }
  } else if (kind == "teleport_trap") {
    // The 4 px margin lets a touch at the edge count. Setting t to 0 on use blocks the trap for
    // the next 0.9 s, which matters when the target lies within reach of the trap itself.
    if (meets(box, grown(rect(), 4)) && t > TELEPORT_GAP) {
      engine::Vec2 target = origin + engine::Vec2(160, 0);
      if (info.contains("target") && is_point(info["target"])) target = to_point(info["target"]);
      p->set_global_position(target);
      p->reset_interpolation();
      p->velocity = engine::Vec2();
      t = 0;
      game->toast(info.value("secret", false) ? TOAST_SECRET : TOAST_TELEPORT);
      game->sound("trap");
    }
  } else if (kind == "spring_trap") {
    // Requiring a velocity that is not upward leaves a player who is already rising alone, so the
    // launch is not repeated on the way up.
    if (meets(box, grown(rect(), 6)) && p->velocity.y >= 0 && t > SPRING_GAP) {
      p->velocity.y = SPRING_SPEED;
      t = 0;
      game->sound("jump");
    }
  } else if (kind == "moving_saw") {
    // The swing follows t and the blade cuts from the start; arming adds only the sound and the
    // player's reaction. The contact box is 6 px smaller on each side than the drawn square.
    position.x = origin.x + num("range", 55) * std::sin(num("speed", 1.8) * t);
    if (near && !armed) activate();
    if (meets(box, grown(rect(), -6))) kill(MSG_SAW);
  } else if (kind == "falling_ceiling") {
    // Sets the flags directly instead of calling activate(), so the fall begins without the sound
    // or the player's surprise().
    if (near && !armed) {
      armed = true;
      phase = 0;
    }
    if (armed) {
      double d = num("delay", 0.7);
      phase += dt;
      warning = phase < d;
      if (!warning) {
        // Falls at a constant 650 px/s until the bottom edge is 235 px below the origin; a block
        // 32 px high gets there in about 0.31 s. The max() below keeps a block taller than 235 px
        // from being moved upward.
        double top =
            std::min(origin.y + CEILING_SPEED * (phase - d), origin.y + CEILING_DROP - size.y);
        position.y = std::max(origin.y, top);
        if (meets(box, rect())) kill(MSG_CEILING);
      }
      if (phase > CEILING_CYCLE) reset();
    }
  } else if (kind == "enemy_ambush" || kind == "mimic_block") {
    step_enemy(dt, box, feet);
  } else if (kind == "chasing_wall") {
    // A wall with another trigger, such as star, ignores nearness and waits for on_collect().
    if (near && !armed && text("trigger", "near") == "near") activate();
    if (armed) {
      double w0 = num("delay", 0.7);
      phase += dt;
      warning = phase < w0;
      // The wall stands still during the delay and stops at its range: with the defaults it covers
      // 340 px in 2 s, ends at phase 2.7 and waits there until the reset at 7.
      position.x =
          origin.x + std::min(std::max(phase - w0, 0.0) * num("speed", 170), num("range", 340));
      if (!warning && meets(box, rect())) kill(MSG_WALL);
      if (phase > WALL_CYCLE) reset();
    }
  } else if (kind == "boss") {
    step_boss(box);
  } else if (kind == "timed_door") {
    double c = engine::fposmod(t, DOOR_CYCLE);
    // For a door spent means open, which is why contact kills only when it is false. The warning
    // covers the last 0.5 s before closing.
    spent = c < DOOR_OPEN;
    warning = c > DOOR_WARN && c < DOOR_OPEN;
    if (!spent && meets(box, rect())) kill(MSG_DOOR);
  }

  // The larger of the two is the horizontal gap to the trap and is negative while the feet are
  // within its width. Traps farther away keep their last picture, which saves redraws off to the
  // side.
  double left = position.x - feet.x, right = feet.x - (position.x + size.x);
  if (std::max(left, right) < REDRAW_RANGE) queue_redraw();
}

// Paints in local coordinates, so world positions such as bullets and strike zones have position
// subtracted first. A misleading_arrow exists only here, as the step code gives it no behaviour.
void LevelTrap::draw() {
  using engine::Color;
  using engine::Vec2;
  const double w = size.x, h = size.y;
  auto warn_sign = [&](Vec2 at) {
    draw_circle(at, 10, Color::hex("ff718b"));
    draw_line(at + Vec2(0, -5), at + Vec2(0, 1), Color::hex("182035"), 3);
    draw_circle(at + Vec2(0, 5), 1.5, Color::hex("182035"));
  };
  auto spikes = [&](engine::Rect2 r, bool up, Color c) {
    // Whole spikes 18 px wide, and at least one: a width of 64 gives three that cover 54 px.
    int n = std::max(1, static_cast<int>(std::floor(r.size.x / 18)));
    for (int i = 0; i < n; ++i) {
      double x0 = r.position.x + 18 * i;
      std::array<Vec2, 3> tri =
          up ? std::array<Vec2, 3>{Vec2(x0, r.end().y), Vec2(x0 + 9, r.position.y),
                                   Vec2(x0 + 18, r.end().y)}
             : std::array<Vec2, 3>{Vec2(x0, r.position.y), Vec2(x0 + 9, r.end().y),
                                   Vec2(x0 + 18, r.position.y)};
      draw_colored_polygon(tri, c);
    }
  };
  auto box = [&](engine::Rect2 r, Color c) { draw_rect(r, c); };
  if (spike_family()) {
    bool flags = kind == "fake_checkpoint" || kind == "fake_finish";
    // For spikes spent is the opposite of hot, as step_spikes() leaves it, so no timing is
    // repeated here.
    bool is_hot = armed && !spent;
    if (flags) {
      draw_line(Vec2(8, h), Vec2(8, 0), Color::hex("8695b7"), 3);
      const std::array<Vec2, 3> flag = {Vec2(10, 0), Vec2(53, 10), Vec2(10, 27)};
      draw_colored_polygon(flag, Color::hex("b58bfa"));
      if (is_hot) spikes(engine::Rect2(0, h - 30, w, 30), true, Color::hex("ff718b"));
      if (warning) warn_sign(Vec2(30, -12));
      return;
    }
    if (kind == "bait_coin") draw_circle(Vec2(w / 2, -26), 10, Color::hex("ffd369"));
    if (kind == "trap_button") box(engine::Rect2(5, h - 8, w - 10, 8), Color::hex("ff718b"));
    if (kind == "fake_safe_zone")
      draw_arc(Vec2(w / 2, h), w / 2, engine::PI, engine::TAU, 24, Color::hex("7ddbbb"), 2);
    if (is_hot)
      spikes(engine::Rect2(0, h - 30, w, 30), true, Color::hex("ff718b"));
    else
      draw_line(Vec2(0, h - 2), Vec2(w, h - 2), Color::hex("8e647e"), 2);
    if (warning) warn_sign(Vec2(w / 2, -12));
  } else if (kind == "fake_platform" || kind == "disappearing_bridge") {
    if (!spent) {
      box(engine::Rect2(0, 0, w, h), Color::hex("252d43"));
      box(engine::Rect2(0, 0, w, 6), Color::hex("d3ff53"));
      if (armed) draw_line(Vec2(0.3 * w, 0), Vec2(0.5 * w, h), Color::hex("ff718b"), 3);
    } else {
      // The four pieces sink with phase at 65 px/s and stop 180 px down, reached after about 2.8
      // s.
      for (int i = 0; i < 4; ++i)
        box(engine::Rect2(i * w / 4 + 3, std::min(65 * phase, 180.0), w / 4 - 7, 12),
            Color::hex("293148"));
    }
  } else if (kind == "reveal_platform") {
    if (!armed) {
      box(engine::Rect2(0, 0, w, h), Color(0.3, 0.8, 0.8, 0.13));
      box(engine::Rect2(0, 0, w, 4), Color(0.45, 0.9, 0.85, 0.3));
    } else {
      box(engine::Rect2(0, 0, w, h), Color::hex("34405c"));
      box(engine::Rect2(0, 0, w, 4), Color::hex("76e1d3"));
    }
    for (double dx : {-12.0, 0.0, 12.0})
      draw_circle(Vec2(w / 2 + dx, -12), 2, Color::hex("76e1d3"));
  } else if (kind == "moving_block") {
    box(engine::Rect2(0, 0, w, h), Color::hex("34405c"));
    box(engine::Rect2(0, 0, w, 4), Color::hex("76e1d3"));
    draw_line(Vec2(15, 8), Vec2(w - 15, 8), Color::hex("ffd369"), 2);
  } else if (kind == "misleading_arrow") {
    Color c = Color::hex("ffd369");
    bool left = num("direction", -1) < 0;
    Vec2 a(5, h / 2), b(w - 5, h / 2);
    Vec2 tip = left ? a : b;
    // The barbs run back from the tip, so their direction is the reverse of the arrow's.
    double back = left ? 15 : -15;
    draw_line(a, b, c, 5);
    draw_line(tip, tip + Vec2(back, -12), c, 5);
    draw_line(tip, tip + Vec2(back, 12), c, 5);
    if (const std::shared_ptr<engine::Font> font = ThemeBuilder::body_font())
      draw_string(*font, Vec2(-5, -10), ARROW_TEXT, ARROW_TEXT_SIZE, c);
  } else if (kind == "reverse_control" || kind == "gravity_zone") {
    bool rev = kind == "reverse_control";
    Color c = Color::hex(rev ? "a88bfa" : "5fe1de");
    Color fill = c, edge = c, arrow = c;
    fill.a = 0.07;
    edge.a = 0.5;
    arrow.a = 0.6;
    box(engine::Rect2(0, 0, w, h), fill);
    draw_line(Vec2(0, 0), Vec2(0, h), edge, 2);
    draw_line(Vec2(w, 0), Vec2(w, h), edge, 2);
    for (int i = 0; i < 4; ++i) {
      Vec2 m(w / 2, 24 + 32 * i);
      draw_line(m + Vec2(-9, 0), m + Vec2(9, 0), arrow, 2);
      draw_line(m + Vec2(9, 0), m + Vec2(3, rev ? 5 : -5), arrow, 2);
    }
  } else if (kind == "teleport_trap") {
    std::array<Vec2, 49> ring;
    // 49 points for 48 segments: the last one falls on the first and closes the ring.
    for (int i = 0; i <= 48; ++i) {
      double a = i * engine::TAU / 48;
      ring[i] = Vec2(w / 2 + std::cos(a) * w / 2, 5 + std::sin(a) * 17);
    }
    draw_polyline(ring, Color::hex("a58aff"), 3);
  } else if (kind == "spring_trap") {
    for (int i = 0; i < 4; ++i) {
      Vec2 a = i % 2 == 0 ? Vec2(8, 5 * i) : Vec2(w - 8, 5 * i);
      Vec2 b = i % 2 == 0 ? Vec2(w - 8, 5 * i + 5) : Vec2(8, 5 * i + 5);
      draw_line(a, b, Color::hex("5cdbd1"), 3);
    }
    box(engine::Rect2(0, 0, w, 5), Color::hex("b8ff55"));
  } else if (kind == "moving_saw") {
    std::array<Vec2, 24> star;
    Vec2 c(w / 2, h / 2);
    for (int i = 0; i < 24; ++i) {
      // Adding 4 * t turns the blade by 4 radians per second; alternating the radius makes 12
      // teeth out of 24 points.
      double a = i * engine::TAU / 24 + 4 * t;
      double r = i % 2 == 0 ? w / 2 : 0.34 * w;
      star[i] = c + Vec2(std::cos(a) * r, std::sin(a) * r);
    }
    draw_colored_polygon(star, Color::hex("b2c2d8"));
    draw_circle(c, 0.18 * w, Color::hex("ff718b"));
  } else if (kind == "falling_ceiling") {
    box(engine::Rect2(0, 0, w, h), Color::hex("41445a"));
    spikes(engine::Rect2(0, h - 2, w, 18), false, Color::hex("ff718b"));
    if (warning) warn_sign(Vec2(w / 2, -14));
  } else if (kind == "enemy_ambush" || kind == "mimic_block") {
    if (spent) return;
    box(engine::Rect2(0, 0, w, h), Color::hex(armed ? "ba85e8" : "414762"));
    draw_circle(Vec2(0.3 * w, 0.4 * h), 4, Color::hex("ffdb8d"));
    draw_circle(Vec2(0.7 * w, 0.4 * h), 4, Color::hex("ffdb8d"));
    if (armed)
      draw_line(Vec2(0.25 * w, 0.75 * h), Vec2(0.75 * w, 0.75 * h), Color::hex("171c30"), 3);
    if (warning) warn_sign(Vec2(w / 2, -12));
    if (!armed && text("mode", "ambush") == "sleep")
      if (const std::shared_ptr<engine::Font> font = ThemeBuilder::body_font())
        draw_string(*font, Vec2(w / 2, -12), SLEEP_TEXT, SLEEP_TEXT_SIZE, Color::hex("a6b9d5"));
    for (const Bullet& b : bullets) {
      // Bullets are stored in world coordinates so that they do not move along with the enemy that
      // fired them.
      draw_circle(b.p - position, 8, Color::hex("ff718b"));
      draw_circle(b.p - position, 3, Color::hex("ffe9c7"));
    }
  } else if (kind == "chasing_wall") {
    box(engine::Rect2(0, 0, w, h), Color::hex("3d2845"));
    const std::array<Vec2, 3> tri = {Vec2(w - 16, h), Vec2(w - 7, 0), Vec2(w + 2, h)};
    draw_colored_polygon(tri, Color::hex("ff718b"));
    if (warning) warn_sign(Vec2(w / 2, -14));
  } else if (kind == "boss") {
    if (hp <= 0) return;
    // White eyes and glow show the time in which another stomp does not count.
    Color k = invincible > 0 ? Color(1, 1, 1, 1) : Color::hex("b791ff");
    Color glow = k;
    glow.a = 0.07;
    draw_circle(Vec2(), 60, glow);
    box(engine::Rect2(-43, -35, 86, 75), Color::hex("383052"));
    const std::array<Vec2, 7> crown = {Vec2(-36, -32), Vec2(-43, -63), Vec2(-13, -40), Vec2(0, -65),
                                       Vec2(15, -40),  Vec2(42, -63),  Vec2(36, -32)};
    draw_colored_polygon(crown, Color::hex("ffd369"));
    draw_circle(Vec2(-17, -6), 6, k);
    draw_circle(Vec2(17, -6), 6, k);
    draw_arc(Vec2(0, 9), 15, 0.1, engine::PI - 0.1, 12, Color::hex("ff718b"), 4);
    for (int i = 0; i < 3; ++i)
      draw_circle(Vec2(-20 + 20 * i, -83), 5, Color::hex(i < hp ? "d7ff45" : "45415e"));
    // Has to match the period and limits in step_boss(), or the spikes shown would not agree with
    // the moments that kill.
    double period = 2.7 - 0.3 * (3 - hp);
    double cyc = engine::fposmod(t, period);
    for (int i = 0; i <= 3 - hp && i < 3; ++i) {
      engine::Rect2 z = boss_zone(i);
      // Undoes the boss's drift, which keeps the strike marks still on the ground while the body
      // sways.
      Vec2 local = z.position - position;
      if (warning)
        box(engine::Rect2(local.x, 548 - position.y, 65, 12), Color::hex("ff718b"));
      else if (cyc >= 0.7 && cyc < 1.1)
        spikes(engine::Rect2(local, z.size), true, Color::hex("ff718b"));
    }
  } else if (kind == "timed_door") {
    Color c = spent ? Color::hex("95ffb7") : Color::hex("ff718b");
    Color fill = c;
    fill.a = spent ? 0.13 : 0.8;
    box(engine::Rect2(0, 0, w, h), fill);
    box(engine::Rect2(-3, 0, w + 6, 5), c);
    if (warning) warn_sign(Vec2(w / 2, -12));
  }
}

}  // namespace tumblo
