/*
 * Supplies the setup that the progress and spin tests share: a GameState on a temporary file with
 * a settable clock, and handlers that count its signals. Tests act through gs, then compare memory
 * with saved() and the signals with order.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/core/clock.hpp"
#include "engine/io/files.hpp"
#include "src/data/data_db.hpp"
#include "src/services/game_state.hpp"
#include "tests/engine/io/temp_dir.hpp"

namespace tumblo {

/// A catalogue fixture folder under tests/fixtures/catalog.
inline std::string catalog(const char* name) {
  return std::string(TUMBLO_FIXTURE_DIR) + "/catalog/" + name;
}

/// A game state on a temporary progress file, a fake clock, a seeded generator and a catalogue,
/// counting every announcement.
struct Rig {
  engine::testing::TempDir dir;
  engine::FakeClock clock;
  DataDB db;
  // Declared after dir, clock and db, so it is destroyed before the things it was given.
  std::unique_ptr<GameState> gs;
  int wallet = 0, inventory = 0, progress = 0, profile = 0;
  std::string order;
  engine::ScopedIoFaults faults;

  explicit Rig(const std::string& data_root = catalog("shop")) : db(data_root) {
    clock.set_local_datetime({2024, 5, 10, 13, 45, 7});
    clock.set_ticks_usec(10'000'000);
    gs = std::make_unique<GameState>(engine::Args({"--save-path=" + dir.file("progress.json")}),
                                     clock, 42);
    gs->set_data_db(&db);
    // Connected after construction, so start-up signals are not counted. The handlers keep this,
    // so a Rig must stay where it was built.
    gs->wallet_changed.connect([this] {
      ++wallet;
      order += "w";
    });
    gs->inventory_changed.connect([this] {
      ++inventory;
      order += "i";
    });
    gs->progress_changed.connect([this] {
      ++progress;
      order += "p";
    });
    gs->profile_changed.connect([this] {
      ++profile;
      order += "f";
    });
  }
  void later(double seconds) { clock.advance(seconds); }
  engine::Json saved() const {
    return engine::read_json(dir.file("progress.json")).value_or(engine::Json());
  }
  // Changes memory only, without a save or a signal.
  void set(const char* key, engine::Json v) { gs->data()[key] = std::move(v); }
  int signals() const { return wallet + inventory + progress + profile; }
};

}  // namespace tumblo
