#pragma once

#include <string>

#include "src/race/hero_view.hpp"

namespace tumblo {

/// Hero view stand-in: a flat cat drawn into the view's own render target, posed by squash,
/// facing and a run bob; used until the 3D hero view takes its place.
class FlatHeroView : public HeroView {
 public:
  /// An empty view (setup sizes and builds it).
  explicit FlatHeroView(std::string name = "HeroView");
  void setup(int skin_id, const engine::Json& outfit, int resolution) override;
  void pose(double t, std::string_view state, double squash, double facing, double delta) override;
  void resize(int width) override;

  /// Skin shown.
  int skin_id() const { return _skin_id; }
  /// Pose state of the last pose call.
  const std::string& pose_state() const { return _state; }
  /// Renders asked for so far (setup's first render included).
  int render_requests() const { return _requests; }

 private:
  class Figure;
  Figure* _figure = nullptr;
  int _skin_id = 0;
  std::string _state = "idle";
  int _requests = 0;
};

}  // namespace tumblo
