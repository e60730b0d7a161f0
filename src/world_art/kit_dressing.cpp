/*
 * Scatters decorative props over a level's resting platforms and draws them with small idle
 * animations. setup() stores the level, kit and stage; enter_tree() then runs plan(), which draws
 * from recipe() through pick(), skips spots that _blocked() rejects, adds stage landmarks and
 * sorts the result. Placement takes its variation from WorldKit::_h, fed with platform index, slot
 * and stage. draw() reads the finished list together with the clock from process() and the window
 * from set_view(), so after a later setup() the props follow only once plan() has run again.
 */
#include "src/world_art/kit_dressing.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/texture.hpp"
#include "src/services/settings.hpp"
#include "src/world_art/world_kit.hpp"

namespace tumblo {

namespace {
using engine::Color;
using engine::Rect2;
using engine::Vec2;
// Scattered props keep 110 px from the finish and 46 px from a checkpoint, measured to the prop's
// middle. VIEW_MARGIN widens the drawn window so that a broad prop does not pop in at the edge.
constexpr double FINISH_CLEAR = 110, CHECKPOINT_CLEAR = 46, VIEW_MARGIN = 260;
}  // namespace

const std::array<std::vector<KitDressing::Entry>, 10> KitDressing::RECIPES = {{
    {{"foliage", 3}, {"lantern", 2}, {"column_broken", 2}, {"crystals", 1}},
    {{"column", 4}, {"foliage_alt", 2}, {"foliage", 2}, {"column_broken", 1}},
    {{"crystals", 4}, {"column_broken", 2}, {"foliage", 2}},
    {{"lantern", 5}, {"foliage", 2}, {"crystals", 1}},
    {{"column_broken", 4}, {"debris", 3}, {"foliage_alt", 2}},
    {{"crystals", 3}, {"lantern", 2}, {"foliage", 2}, {"column", 1}},
    {{"foliage", 3}, {"foliage_alt", 3}, {"column_broken", 2}},
    {{"tower", 4}, {"lantern", 2}, {"foliage", 1}},
    {{"column_broken", 3}, {"debris", 4}, {"foliage_alt", 1}},
    {{"banner", 3}, {"crystals", 2}, {"column", 2}, {"lantern", 2}},
}};

const std::vector<std::pair<std::string, Vec2>> KitDressing::SIZES = {
    {"column", {40, 126}},  {"column_broken", {40, 97}}, {"arch", {160, 155}},
    {"crystals", {56, 55}}, {"foliage", {62, 46}},       {"foliage_alt", {62, 46}},
    {"lantern", {52, 90}},  {"banner", {40, 80}},        {"debris", {70, 38}},
    {"tower", {46, 230}}};

KitDressing& KitDressing::setup(Level level, std::shared_ptr<const WorldKit> kit, int stage) {
  _level = std::move(level);
  _kit = std::move(kit);
  _stage = std::clamp(stage, 1, 10);
  return *this;
}

std::vector<KitDressing::Entry> KitDressing::recipe() const {
  if (!_kit) return {};
  if (_kit->world() == 1) return RECIPES[static_cast<size_t>(_stage - 1)];
  std::vector<Entry> out;
  const engine::Json props = _kit->data().value("props", engine::Json::array());
  // The weight cycles through 1, 3 and 5 and shifts with the stage, so the same props come in a
  // different mix. At stage 4 the first three props weigh 3, 5 and 1.
  for (size_t i = 0; i < props.size(); ++i)
    out.emplace_back(props[i]["name"].get<std::string>(),
                     1 + 2 * static_cast<int>((i + static_cast<size_t>(_stage)) % 3));
  return out;
}

// Walks the running sum of weight shares until it reaches r. With weights 5, 2 and 1 the sums are
// 0.625, 0.875 and 1, so r = 0.7 picks the second entry. The final return catches a sum that
// rounding leaves just under r.
std::string KitDressing::pick(const std::vector<Entry>& recipe, double r) {
  if (recipe.empty()) return {};
  double total = 0;
  for (const auto& e : recipe) total += e.second;
  double sum = 0;
  for (const auto& e : recipe) {
    sum += e.second / total;
    if (r <= sum) return e.first;
  }
  return recipe.back().first;
}

bool KitDressing::_blocked(double x) const {
  if (std::abs(x - _level.finish_x) < FINISH_CLEAR) return true;
  for (double c : _level.checkpoints)
    if (std::abs(x - c) < CHECKPOINT_CLEAR) return true;
  return false;
}

// An unknown name keeps the 60 by 60 fallback size. In world 1 the picture path stays empty, which
// tells draw() to look the picture up by prop name.
void KitDressing::_add(const std::string& name, Vec2 at, double scale) {
  Vec2 size(60, 60);
  std::string tex;
  if (_kit->world() == 1) {
    for (const auto& [n, s] : SIZES)
      if (n == name) size = s;
  } else {
    for (const auto& p : _kit->data().value("props", engine::Json::array()))
      if (p["name"] == name) {
        size = Vec2(engine::to_num(p["size"][0]), engine::to_num(p["size"][1]));
        tex = p["tex"].get<std::string>();
      }
  }
  _props.push_back(Prop{name, at, size * scale, tex});
}

void KitDressing::plan() {
  _props.clear();
  if (!_kit) return;
  const bool world1 = _kit->world() == 1;
  const auto rec = recipe();
  // Without this exit the landmark code below could add a prop with an empty name.
  if (!world1 && rec.empty()) return;
  const auto& plats = _level.platforms;
  const int st = _stage;
  for (size_t pi = 0; pi < plats.size(); ++pi) {
    const Platform& p = plats[pi];
    if (p.moving || !p.kind.empty() || p.span < 90) continue;
    const int slots = p.span < 200 ? 1 : 2;
    const auto i = static_cast<int64_t>(pi);
    for (int s = 0; s < slots; ++s) {
      const double r = WorldKit::_h(13 * i + s, 7 * st);
      if (r < 0.28) continue;
      // The hash here leaves out the slot number, so the two slots of a wide platform land on
      // opposite sides of its middle.
      const double side = ((s == 0) == (WorldKit::_h(i, st) < 0.5)) ? -1 : 1;
      const double x = p.home.x + side * p.span * (0.3 + 0.12 * WorldKit::_h(i, s + 3));
      if (_blocked(x)) continue;
      _add(pick(rec, WorldKit::_h(7 * i + s, 3 * st + 1)), Vec2(x, p.home.y),
           0.85 + 0.3 * WorldKit::_h(i, s + 9));
    }
  }
  if (plats.size() > 2) {
    const Platform& first = plats.front();
    const Platform& last = plats.back();
    const Platform& middle = plats[plats.size() / 2];
    if (!world1) {
      std::string tallest;
      double best = -1;
      // Outside world 1 the landmark is the kit's tallest prop; on equal heights the first listed
      // wins.
      for (const auto& p : _kit->data().value("props", engine::Json::array()))
        if (engine::to_num(p["size"][1]) > best) {
          best = engine::to_num(p["size"][1]);
          tallest = p["name"].get<std::string>();
        }
      if (st == 1 || st == 4 || st == 7)
        _add(tallest, Vec2(first.home.x - 0.15 * first.span, first.home.y), 1.1);
      // The pair stands inside the 110 px that scattered props leave free around the finish, so it
      // is added without asking _blocked().
      if (st == 5 || st == 10) {
        _add(tallest, Vec2(_level.finish_x - 100, last.home.y), 1.1);
        _add(tallest, Vec2(_level.finish_x + 100, last.home.y), 1.1);
      }
    } else if (st == 1) {
      _add("arch", Vec2(first.home.x - 0.15 * first.span, first.home.y), 1.15);
    } else if (st == 6) {
      _add("arch", middle.home, 0.9);
    } else if (st == 8) {
      for (const Platform* p : {&plats[1], &middle})
        if (!_blocked(p->home.x)) _add("tower", p->home, 1.1);
    } else if (st == 10) {
      _add("banner", Vec2(_level.finish_x - 92, last.home.y), 1.2);
      _add("banner", Vec2(_level.finish_x + 92, last.home.y), 1.2);
      _add("crystals", Vec2(_level.finish_x - 128, last.home.y), 1.3);
      _add("arch", first.home, 1.0);
    }
  }
  // Tall props come first so that draw() paints shorter ones over them; the stable sort keeps
  // planning order among equal heights.
  std::stable_sort(_props.begin(), _props.end(),
                   [](const Prop& a, const Prop& b) { return a.size.y > b.size.y; });
}

void KitDressing::set_view(double cam_x, double half_width) {
  _cam_x = cam_x;
  _half = half_width;
}

void KitDressing::enter_tree() {
  Node2D::enter_tree();
  plan();
}

void KitDressing::process(double dt) {
  const engine::SceneTree* t = tree();
  const Settings* s = t ? Settings::get(*t) : nullptr;
  if (!(s && s->reduced_motion())) _time += dt;
  // Reduced motion freezes the clock, yet the redraw is still queued because set_view() does not
  // ask for one when the camera moves.
  queue_redraw();
}

void KitDressing::draw() {
  if (!_kit) return;
  engine::DrawList& dl = canvas();
  const bool world1 = _kit->world() == 1;
  const engine::Transform2D saved = dl.transform();
  for (const Prop& p : _props) {
    if (std::abs(p.pos.x - _cam_x) > _half + VIEW_MARGIN) continue;
    const double w = p.size.x, h = p.size.y;
    const Rect2 r(p.pos.x - w / 2, p.pos.y + 6 - h, w, h);
    if (world1 && p.name == "tower") {
      // Two column pictures are stacked into one tower. At h = 230 the lower runs from 109 px
      // above the point to 6 px below it, and the upper, 4 px narrower, from 220 to 109 px above,
      // so they meet without a gap.
      if (auto col = _kit->t("props/column")) {
        dl.add_texture_rect(col, Rect2(p.pos.x - w / 2, p.pos.y - h / 2 + 6, w, h / 2));
        dl.add_texture_rect(col, Rect2(p.pos.x - w / 2 + 2, p.pos.y - h + 10, w - 4, h / 2 - 4), false,
                            Color(0.9, 0.92, 1.0, 1));
      }
      const double g = 0.5 + 0.5 * std::sin(2 * _time + p.pos.x);
      for (int k = 0; k < 3; ++k)
        dl.add_circle(Vec2(p.pos.x, p.pos.y - h + 4), 14 + 10 * k + 4 * g, Color(0.85, 0.9, 1.0, 0.1));
      dl.add_circle(Vec2(p.pos.x, p.pos.y - h + 4), 6, Color(1, 0.97, 0.85, 0.95));
    } else if (world1 && p.name == "banner") {
      if (auto tex = _kit->t("interactives/checkpoint_active")) {
        // The origin moves to the banner's foot so that it sways about that point by up to 0.04
        // rad. Composing with the saved transform keeps the node's own placement, and restoring it
        // afterwards stops the sway from reaching later props.
        dl.set_transform(saved * engine::Transform2D::from_parts(
                                     p.pos + Vec2(0, 6), 0.04 * std::sin(2 * _time + 0.01 * p.pos.x)));
        dl.add_texture_rect(tex, Rect2(-w / 2, -h, w, h));
        dl.set_transform(saved);
      }
    } else if (world1 && p.name == "debris") {
      if (auto tex = _kit->t("tiles/crumble_debris")) dl.add_texture_rect(tex, r, false, Color(0.85, 0.88, 1.0, 1));
    } else {
      auto tex = p.tex.empty() ? _kit->t("props/" + p.name) : _kit->tx(p.tex);
      if (tex) dl.add_texture_rect(tex, r);
      if (p.name == "lantern") {
        const double lg = 0.6 + 0.4 * std::sin(3 * _time + p.pos.x);
        dl.add_circle(Vec2(p.pos.x + 0.12 * w, p.pos.y - 0.55 * h), 22 * (0.9 + 0.2 * lg), Color(1.0, 0.8, 0.45, 0.13));
      } else if (p.name == "crystals") {
        const double cg = 0.5 + 0.5 * std::sin(1.6 * _time + 0.1 * p.pos.x);
        dl.add_circle(Vec2(p.pos.x, p.pos.y - 0.45 * h), 0.6 * w, Color(0.55, 0.9, 1.0, 0.08 + 0.08 * cg));
      }
    }
  }
}

}  // namespace tumblo
