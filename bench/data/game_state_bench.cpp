// Speed of a guarded purchase: deep copy, checks, save (.tmp, verified .bak copy, rename).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/args.hpp"
#include "engine/core/clock.hpp"
#include "src/data/data_db.hpp"
#include "src/services/game_state.hpp"

namespace {

void BM_BuySkinWithSave(benchmark::State& state) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tumblo-bench-XXXXXX").string();
  const std::string dir = ::mkdtemp(tmpl.data()) ? tmpl : std::string("/tmp");
  engine::FakeClock clock;
  tumblo::DataDB db;
  tumblo::GameState gs(engine::Args({"--save-path=" + dir + "/progress.json"}), clock, 1);
  gs.set_data_db(&db);
  std::vector<int64_t> for_sale;
  // Keeps only the skins that can be bought with coins and are not owned yet, so a purchase in the
  // loop is not refused for one of these reasons.
  for (const engine::Json& e : db.skins()) {
    const int64_t id = engine::int_of(e, "id");
    if (db.skin_can_purchase(id) && db.skin_currency(id) == "coin" && !gs.owns_skin(id))
      for_sale.push_back(id);
  }
  // A copy taken before the first purchase. Once the whole list has been bought, the loop puts it
  // back and starts again at the first skin, so the run can be longer than the list.
  const engine::Json starter = gs.data()["owned"];
  size_t next = 0;
  int64_t bought = 0;
  for (auto _ : state) {
    if (next == for_sale.size()) {
      gs.data()["owned"] = starter;
      next = 0;
    }
    // Refilled before each purchase, so the price of earlier skins cannot make a later one fail.
    gs.data()["coins"] = 1000000;
    clock.advance(1.0);  // past every key's cooldown
    bought += gs.buy_skin(for_sale[next++]).ok;
  }
  // Equals the number of iterations when all purchases went through. A lower value means that some
  // passes timed a refusal instead of a save.
  state.counters["bought"] = static_cast<double>(bought);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BuySkinWithSave)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
