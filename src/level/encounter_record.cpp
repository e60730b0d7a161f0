/*
 * Turns one JSON encounter entry into a typed record. Kinds match exactly and by case, so "Geyser"
 * becomes Other, though kind_text keeps that spelling; the numbers are read whatever the kind, so
 * Other still has its position.
 */
#include "src/level/encounter_record.hpp"

namespace tumblo {

EncounterKind encounter_kind_from_text(std::string_view text) {
  if (text == "pursuer") return EncounterKind::Pursuer;
  if (text == "pendulum") return EncounterKind::Pendulum;
  if (text == "geyser") return EncounterKind::Geyser;
  return EncounterKind::Other;
}

EncounterRecord EncounterRecord::from_json(const engine::Json& record) {
  using engine::num_of;
  EncounterRecord e;
  e.kind_text = engine::str_of(record, "kind", "pursuer");
  e.kind = encounter_kind_from_text(e.kind_text);
  e.x = num_of(record, "x");
  e.y = num_of(record, "y");
  e.trigger_x = num_of(record, "trigger_x");
  e.end_x = num_of(record, "end_x");
  e.speed = num_of(record, "speed", 175.0);
  e.phase = num_of(record, "phase", 0.0);
  return e;
}

}  // namespace tumblo
