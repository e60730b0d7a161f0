/*
 * Turns one JSON trap entry into a TrapRecord with its gaps filled. The "kind" text is first
 * mapped to a TrapKind through a name table, and that kind then selects the default delay, range,
 * speed and target. Kinds are handled by their numeric position, so the enum, the name table and
 * the spike family test depend on one shared order.
 */
#include "src/level/trap_record.hpp"

#include <array>

#include "src/level/level_data.hpp"

namespace tumblo {

namespace {

// Must list the names in the order of TrapKind, because the position found here is cast straight
// to the enum and back. "moving_saw" sits at index 15, the value of TrapKind::MovingSaw.
constexpr std::array<std::string_view, TRAP_KIND_COUNT> KIND_TEXT = {
    "hidden_spike",    "bait_coin",     "trap_button",      "fake_safe_zone",
    "fake_checkpoint", "fake_finish",   "fake_platform",    "disappearing_bridge",
    "reveal_platform", "moving_block",  "misleading_arrow", "reverse_control",
    "gravity_zone",    "teleport_trap", "spring_trap",      "moving_saw",
    "falling_ceiling", "enemy_ambush",  "mimic_block",      "chasing_wall",
    "timed_door",      "boss",
};

// The -1 for an unknown text lets is_known_trap_kind tell a real "hidden_spike" from the fallback
// that trap_kind_from_text makes.
int kind_index(std::string_view text) {
  for (size_t i = 0; i < KIND_TEXT.size(); ++i)
    if (KIND_TEXT[i] == text) return static_cast<int>(i);
  return -1;
}

}  // namespace

TrapKind trap_kind_from_text(std::string_view text) {
  int i = kind_index(text);
  return i < 0 ? TrapKind::HiddenSpike : static_cast<TrapKind>(i);
}

std::string_view trap_kind_text(TrapKind kind) {
  // Indexes without a bounds check, so the kind must be one of the enumerators.
  return KIND_TEXT[static_cast<size_t>(kind)];
}

bool is_known_trap_kind(std::string_view text) {
  return kind_index(text) >= 0;
}

bool is_spike_family(TrapKind kind) {
  // Compares enum positions: values 0 to 5 pass. A kind inserted before FakeFinish would join the
  // family and also pick up its 0.55 s default delay.
  return static_cast<int>(kind) <= static_cast<int>(TrapKind::FakeFinish);
}

bool is_solid_trap(TrapKind kind) {
  return kind == TrapKind::FakePlatform || kind == TrapKind::DisappearingBridge ||
         kind == TrapKind::RevealPlatform || kind == TrapKind::MovingBlock;
}

double trap_default_delay(TrapKind kind) {
  switch (kind) {
    case TrapKind::RevealPlatform:
      return 0.45;
    case TrapKind::FakePlatform:
    case TrapKind::DisappearingBridge:
      return 0.48;
    case TrapKind::FallingCeiling:
    case TrapKind::ChasingWall:
      return 0.7;
    default:
      return is_spike_family(kind) ? 0.55 : 0.0;
  }
}

double trap_default_range(TrapKind kind) {
  switch (kind) {
    case TrapKind::MovingSaw:
      return 55.0;
    case TrapKind::EnemyAmbush:
    case TrapKind::MimicBlock:
      return 30.0;
    case TrapKind::ChasingWall:
      return 340.0;
    default:
      return 0.0;
  }
}

double trap_default_speed(TrapKind kind) {
  switch (kind) {
    case TrapKind::MovingSaw:
      return 1.8;
    case TrapKind::MovingBlock:
      return 100.0;
    case TrapKind::ChasingWall:
      return 170.0;
    default:
      return 0.0;
  }
}

TrapRecord TrapRecord::from_json(const engine::Json& record) {
  using engine::bool_of;
  using engine::num_of;
  using engine::str_of;
  TrapRecord t;
  // The kind has to be settled before delay, range, speed and target are read, since their
  // defaults depend on it. The written text is kept as well, so an unknown name remains visible in
  // kind_text while kind is HiddenSpike.
  t.kind_text = str_of(record, "kind", "hidden_spike");
  t.kind = trap_kind_from_text(t.kind_text);
  t.x = num_of(record, "x");
  t.y = num_of(record, "y");
  t.w = num_of(record, "w", 64.0);
  t.h = num_of(record, "h", 32.0);
  t.delay = num_of(record, "delay", trap_default_delay(t.kind));
  t.range = num_of(record, "range", trap_default_range(t.kind));
  t.speed = num_of(record, "speed", trap_default_speed(t.kind));
  t.mode = str_of(record, "mode", "ambush");
  engine::Vec2 origin(t.x, t.y);
  // Without a usable "target", a moving block at (400, 500) gets (480, 500) and a teleport gets
  // (560, 500). Other kinds get their own origin.
  engine::Vec2 def_target = origin;
  if (t.kind == TrapKind::MovingBlock) def_target = origin + engine::Vec2(80, 0);
  if (t.kind == TrapKind::TeleportTrap) def_target = origin + engine::Vec2(160, 0);
  t.target = def_target;
  if (record.is_object() && record.contains("target"))
    t.target = to_point(record["target"], def_target);
  // A missing "collect_index" becomes -1, which matches no list position.
  t.trigger = str_of(record, "trigger", "near");
  t.collect_index = static_cast<int>(engine::int_of(record, "collect_index", -1));
  t.challenge = bool_of(record, "challenge", false);
  t.secret = bool_of(record, "secret", false);
  t.direction = num_of(record, "direction", -1.0);
  t.sky_route = bool_of(record, "sky_route", false);
  return t;
}

}  // namespace tumblo
