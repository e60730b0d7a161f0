#pragma once

#include <memory>
#include <string>

#include "engine/io/json.hpp"
#include "engine/ui/control.hpp"

namespace engine {
class SceneTree;
}

namespace tumblo {

/// The hero preview of the online dialogs: a rotatable podium stage in its showroom view that
/// shows a skin with an outfit, cheers and plays an item's drawn preview. It remembers what it
/// was asked to show, whatever draws it.
class HeroPreview : public engine::Control {
 public:
  /// An empty preview named `name`.
  explicit HeroPreview(std::string name = "HeroPreview") : engine::Control(std::move(name)) {}
  /// Shows `skin` with `outfit` (slot → piece id).
  void show_skin(int skin, const engine::Json& outfit);
  /// Lets the hero cheer.
  void cheer();
  /// Plays the drawn preview of `item` (an item id such as "trail:polaris").
  void preview_item(const std::string& item);
  /// Skin shown.
  int skin() const { return _skin; }
  /// Outfit shown.
  const engine::Json& outfit() const { return _outfit; }
  /// Number of cheers asked for.
  int cheers() const { return _cheers; }
  /// The last item previewed ("" when none).
  const std::string& previewed() const { return _previewed; }

 protected:
  /// Puts the skin and outfit on the drawn hero.
  virtual void apply_skin(int skin, const engine::Json& outfit) = 0;
  /// Makes the drawn hero cheer.
  virtual void apply_cheer() = 0;
  /// Plays the drawn item preview.
  virtual void apply_preview(const std::string& item) = 0;

 private:
  int _skin = 24;
  engine::Json _outfit = engine::Json::object();
  int _cheers = 0;
  std::string _previewed;
};

/// What makes the 3D preview: the application host offers it; without it a 2D portrait stands in.
class HeroPreviewMaker {
 public:
  virtual ~HeroPreviewMaker() = default;
  /// A new preview showing `skin` with `outfit`.
  virtual std::unique_ptr<HeroPreview> make_hero_preview(int skin, const engine::Json& outfit) = 0;
};

/// A preview from the tree's maker (the application host), else the 2D portrait stand-in; at
/// least `min_size` px.
std::unique_ptr<HeroPreview> make_hero_preview(const engine::SceneTree* tree, engine::Vec2 min_size,
                                               int skin = 24,
                                               const engine::Json& outfit = engine::Json::object());

}  // namespace tumblo
