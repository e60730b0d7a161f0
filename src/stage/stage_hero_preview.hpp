#pragma once

#include <memory>
#include <string>

#include "engine/io/json.hpp"
#include "src/stage/stage_view.hpp"
#include "src/ui/account/hero_preview.hpp"

namespace tumblo {

/// The online dialogs' hero preview in 3D: a rotatable podium stage in its showroom view.
class StageHeroPreview : public HeroPreview {
 public:
  /// A preview that shows `skin` with `outfit` once it is in the tree.
  StageHeroPreview(int skin, const engine::Json& outfit);
  /// The stage view (null before the preview entered the tree).
  StageView* view() const { return _view; }

 protected:
  void apply_skin(int skin, const engine::Json& outfit) override;
  void apply_cheer() override;
  void apply_preview(const std::string& item) override;

 private:
  StageView* _view = nullptr;
};

}  // namespace tumblo
