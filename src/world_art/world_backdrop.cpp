/*
 * Draws a world's scenery as scrolling layers in a frame 720 units high, scaled to the control's
 * height, and renders still previews of worlds. Setup gives the painter its style and colours; the
 * first entry into the tree builds layers that call that painter, and a deferred task then swaps
 * their live painting for textures one by one. Camera moves shift layer positions, while the
 * per-frame step advances water and particles. A shared alive flag tells a suspended bake that the
 * backdrop has left the tree. Previews render in a temporary viewport and land in one cache shared
 * by the process.
 */
#include "src/world_art/world_backdrop.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <map>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/texture.hpp"
#include "src/campaign/campaign.hpp"
#include "src/services/settings.hpp"
#include "src/world_art/kit_backdrop.hpp"
#include "src/world_art/world_kit.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::DrawList;
using engine::Rect2;
using engine::Vec2;
using TexPtr = std::shared_ptr<engine::Texture>;

// Parallax factors of the layer stack, back to front.
constexpr double F_CLOUDS = 0.05, F_FAR = 0.1, F_LANDMARK = 0.18, F_MID = 0.28, F_PROPS = 0.46;
// Width the sky is painted over and baked at (reference units).
constexpr double SKY_BAKE_W = 2048;
// Seconds between water redraws by tier (low, higher).
constexpr double WATER_LOW = 0.2, WATER_HIGH = 0.066;
// Frames a bake waits for its render target before giving up (no display drawing it).
constexpr int BAKE_PATIENCE = 12;

// The map answers lookups and the list holds the age order. Both must carry the same keys, so
// storing, evicting and clearing touch the two together.
struct PreviewCache {
  std::map<std::string, TexPtr> map;
  std::list<std::string> order;  // least recently used first
};
PreviewCache& preview_cache() {
  static PreviewCache cache;
  return cache;
}

// Keeps the result in 0..m for a negative a, where fmod alone would keep the sign: pmod(-100,
// 1920) gives 1820. Without this a camera left of zero would open a gap at the left edge of the
// tiled layers.
double pmod(double a, double m) {
  const double r = std::fmod(a, m);
  return r < 0 ? r + m : r;
}

// True when the settings service reports that nothing is drawn.
bool without_display(const engine::SceneTree& tree) {
  // A missing settings service counts as having a display, so baking goes ahead.
  const Settings* s = Settings::get(tree);
  return s && const_cast<Settings*>(s)->display().device_info().display == "headless";
}

// The rows of `img` holding a non-transparent pixel: [first, last], or first > last when none.
std::pair<int, int> used_rows(const engine::Image& img) {
  // These starting values are the empty answer: a fully transparent image 720 high leaves {720,
  // -1}, which the bake recognises by first > last.
  int first = img.height, last = -1;
  for (int y = 0; y < img.height; ++y) {
    const uint8_t* row = &img.pixels[static_cast<size_t>(y) * img.width * 4];
    for (int x = 0; x < img.width; ++x)
      if (row[x * 4 + 3] != 0) {
        first = std::min(first, y);
        last = y;
        break;
      }
  }
  return {first, last};
}

// Both row numbers are inclusive and need first <= last; rows 100 to 299 give a picture 200 high.
// The caller has to keep first, or the band could not be put back at its height.
engine::Image crop_rows(const engine::Image& img, int first, int last) {
  engine::Image out(img.width, last - first + 1);
  const size_t stride = static_cast<size_t>(img.width) * 4;
  std::copy(img.pixels.begin() + static_cast<std::ptrdiff_t>(first * stride),
            img.pixels.begin() + static_cast<std::ptrdiff_t>((last + 1) * stride), out.pixels.begin());
  return out;
}

// Waits until `vp` has rendered once and one more frame has passed; false when it never did.
engine::Future<bool> await_render(engine::SceneTree& tree, engine::CanvasViewport& vp,
                                  const std::shared_ptr<bool>& alive);

}  // namespace

// --- layers ---

BackdropLayer::BackdropLayer(Painter p, double f, bool t, bool b)
    : painter(std::move(p)), factor(f), tiled(t), bakeable(b) {}

// A baked texture wins over the painter, so setting tex and asking for a redraw is enough to
// switch a layer over.
void BackdropLayer::draw() {
  DrawList& dl = canvas();
  const int n = tiled ? std::max(1, copies) : 1;
  if (tex) {
    // Dividing by the bake scale returns to reference units: at 0.75 a texture 1440 px wide covers
    // 1920 units, and a first row of 150 lands at y 200.
    const Vec2 sz = tex->size() / tex_scale;
    // The sky is stretched when the view is wider than its bake. A tiled segment keeps its own
    // width, or neighbouring copies would no longer join.
    const double w = tiled ? sz.x : std::max(sz.x, min_w);
    for (int i = 0; i < n; ++i)
      dl.add_texture_rect(tex, Rect2(i * WorldBackdrop::SEG, tex_y / tex_scale, w, sz.y));
    return;
  }
  if (!painter) return;
  for (int i = 0; i < n; ++i) painter(dl, i * WorldBackdrop::SEG);
}

BackdropOverlay::BackdropOverlay(std::function<void(DrawList&)> p) : paint(std::move(p)) {}

void BackdropOverlay::draw() {
  if (paint) paint(canvas());
}

// --- backdrop ---

WorldBackdrop::WorldBackdrop() : _alive(std::make_shared<bool>(false)) {
  mouse_filter = engine::MouseFilter::Ignore;
  clip_contents = true;
  set_anchors_preset(engine::LayoutPreset::FullRect);
}

WorldBackdrop::~WorldBackdrop() { *_alive = false; }

// Choose the world before the first entry into the tree, because the layers are built once, from
// the style held then. Without a running scene tree or a campaign the colours stay as they are.
WorldBackdrop& WorldBackdrop::setup(int world) {
  _world_no = std::clamp(world, 1, 30);
  _style = &WorldStyle::get_style(_world_no);
  _painter.set_world(_world_no);
  _painter.catalogue_accents.clear();
  if (engine::SceneTree* t = engine::SceneTree::current()) {
    if (const Campaign* campaign = Campaign::get(*t)) {
      const auto& worlds = campaign->worlds();
      for (const CampaignWorld& w : worlds)
        _painter.catalogue_accents.push_back(Color::hex(w.accent, _accent));
      // Worlds count from 1, so world 12 sits at index 11 and needs a catalogue of at least 12
      // entries. An empty colour string keeps the colour already held.
      if (static_cast<int>(worlds.size()) >= _world_no) {
        const CampaignWorld& w = worlds[static_cast<size_t>(_world_no - 1)];
        if (!w.base.empty()) _base = Color::hex(w.base, _base);
        if (!w.accent.empty()) _accent = Color::hex(w.accent, _accent);
        if (!w.light.empty()) _light = Color::hex(w.light, _light);
      }
    }
  }
  _painter.base = _base;
  _painter.accent = _accent;
  _painter.light = _light;
  return *this;
}

void WorldBackdrop::set_camera(Vec2 c) {
  _cam = c;
  _painter.cam_x = c.x;
  _place();
}

void WorldBackdrop::set_fx_enabled(bool on) { _fx_enabled = on; }

bool WorldBackdrop::_reduced_motion() const {
  const engine::SceneTree* t = tree();
  const Settings* s = t ? Settings::get(*t) : nullptr;
  return s && s->reduced_motion();
}

// Height alone sets the scale, so the width follows from the shape: 1920 by 1080 gives 1280 units,
// while 800 by 600 works out at 960 and is raised to 1280. A zero height falls back to scale 1
// instead of dividing by zero.
double WorldBackdrop::view_w() const {
  const double h = size().y;
  const double k = h > 0 ? h / REF_H : 1.0;
  return std::max(1280.0, size().x / k);
}

int WorldBackdrop::baked_layers() const {
  int n = 0;
  for (const BackdropLayer* l : _layers) n += l->tex ? 1 : 0;
  return n;
}

// The order matters: the style must exist before the build reads its water kind, the tier must be
// settled before particles are spawned, and fitting needs the finished layers. A later entry finds
// the root in place and builds nothing twice.
void WorldBackdrop::enter_tree() {
  Control::enter_tree();
  *_alive = true;
  if (!_style) setup(_world_no);
  if (quality < 0) {
    const Settings* s = Settings::get(*tree());
    quality = s ? std::clamp(s->quality_tier(), 0, 2) : 2;
  }
  if (!_root) {
    _root = make_child<engine::Node2D>("Root");
    _build();
  }
  _fit();
}

void WorldBackdrop::exit_tree() {
  *_alive = false;
  // A suspended bake keeps the old flag, which stays false. With a fresh one, re-entering the tree
  // cannot revive that bake.
  _alive = std::make_shared<bool>(false);
  Control::exit_tree();
}

void WorldBackdrop::_build() {
  // The seed depends on the world alone, so a given world starts from the same random sequence on
  // each build; world 3 uses 23757.
  _rng.seed(7919ull * static_cast<uint64_t>(_world_no));
  const BackdropPainter* p = &_painter;
  const auto add_fx = [this, p] {
    _painter.spawn_particles(_particles, _rng, quality, _reduced_motion());
    _fx = _root->make_child<BackdropOverlay>(
        [this, p](DrawList& dl) { p->paint_fx(dl, _particles); });
  };
  // This leaves the layer list empty and the water null, which fitting, placing and the frame step
  // allow for.
  if (!layers_enabled) {
    add_fx();
    return;
  }
  using L = BackdropLayer;
  const auto add = [this](L::Painter painter, double f, bool tiled, bool bakeable) {
    _layers.push_back(_root->make_child<L>(std::move(painter), f, tiled, bakeable));
  };
  // The sky has to be layer 0: the bake skips an untiled layer of factor 0 at any other index.
  add([p](DrawList& dl, double o) { p->paint_sky(dl, o); }, 0, false, true);
  add([p](DrawList& dl, double o) { p->paint_clouds(dl, o); }, F_CLOUDS, true, true);
  add([p](DrawList& dl, double o) { p->paint_far(dl, o); }, F_FAR, true, true);
  add([p](DrawList& dl, double o) { p->paint_landmark(dl, o); }, F_LANDMARK, true, true);
  add([p](DrawList& dl, double o) { p->paint_mid(dl, o); }, F_MID, true, true);
  add([p](DrawList& dl, double o) { p->paint_fog(dl, o); }, 0, false, false);
  add([p](DrawList& dl, double o) { p->paint_props(dl, o); }, F_PROPS, true, true);
  if (!_style->water.empty())
    _water = _root->make_child<BackdropOverlay>(
        [this, p](DrawList& dl) { p->paint_water(dl, view_w()); });
  add_fx();
  // Deferred so that the rest of the entry, including the first fit, is done before the bake reads
  // the size.
  if (bake) call_deferred([this] { start(_bake_layers()); });
}

void WorldBackdrop::size_changed() { _fit(); }

void WorldBackdrop::_fit() {
  if (!_root) return;
  const double h = size().y;
  const double k = h > 0 ? h / REF_H : 1.0;
  _root->scale = Vec2(k, k);
  const double units = size().x / k;
  // Scrolling can push the first copy almost a whole segment out to the left, hence one copy more
  // than the width needs: 1280 units give 2 copies, 3840 give 3.
  const int copies = std::max(2, static_cast<int>(std::ceil(units / SEG)) + 1);
  for (BackdropLayer* l : _layers) {
    if (l->copies != copies) {
      l->copies = copies;
      l->queue_redraw();
    }
    l->min_w = units;
  }
  if (_water) _water->queue_redraw();
  _place();
}

void WorldBackdrop::_place() {
  // A camera at x 12000 moves a layer of factor 0.28 by 3360, which wraps to 1440, so the layer
  // sits at -1440 and its copies fill the view from there.
  for (BackdropLayer* l : _layers)
    l->position = Vec2(l->tiled ? -pmod(_cam.x * l->factor, SEG) : 0.0, 0);
}

void WorldBackdrop::process(double dt) {
  _time += dt;
  _painter.time = _time;
  if (_water) {
    _water_clock += dt;
    // Water is repainted at intervals to save work. At 60 frames a second the higher tiers pass
    // 0.066 s on the fourth frame, about 15 redraws a second.
    if (_water_clock > (quality >= 1 ? WATER_HIGH : WATER_LOW)) {
      _water_clock = 0;
      _water->queue_redraw();
    }
  }
  if (_fx_enabled && _fx && !_particles.empty()) {
    _painter.step_particles(_particles, _rng, dt, view_w(), _reduced_motion());
    _fx->queue_redraw();
  }
}

namespace {

engine::Future<bool> await_render(engine::SceneTree& tree, engine::CanvasViewport& vp,
                                  const std::shared_ptr<bool>& alive) {
  // Both objects are shared because this function returns at once, while the signal handler and
  // the waiting task go on using them.
  auto done = std::make_shared<engine::Completion<bool>>();
  auto rendered = std::make_shared<bool>(false);
  vp.rendered.connect(&vp, [rendered] { *rendered = true; });
  // A small task on the render target's viewport: frames pass until it rendered, then one more.
  struct Waiter {
    static engine::Task run(engine::SceneTree& t, std::shared_ptr<bool> seen,
                            std::shared_ptr<bool> live,
                            std::shared_ptr<engine::Completion<bool>> out) {
      // A target that never renders ends the wait after BAKE_PATIENCE frames, and the caller gets
      // false.
      for (int i = 0; i < BAKE_PATIENCE && !*seen; ++i) co_await t.next_frame();
      if (*seen) co_await t.next_frame();
      out->resolve(*seen && *live);
    }
  };
  vp.start(Waiter::run(tree, rendered, alive, done));
  return done->future();
}

}  // namespace

engine::Task WorldBackdrop::_bake_layers() {
  engine::SceneTree* t = tree();
  if (!t || without_display(*t)) co_return;
  // Copied before the first suspension. After a co_await the backdrop may be gone, so this local
  // is read before any member is touched.
  const std::shared_ptr<bool> alive = _alive;
  // The lowest tier bakes a segment at 1440 by 540, a little over half the pixels of the full
  // size.
  const double k = quality >= 1 ? 1.0 : 0.75;
  for (size_t i = 0; i < _layers.size(); ++i) {
    if (!*alive) co_return;
    BackdropLayer* layer = _layers[i];
    if (!layer->bakeable || (!layer->tiled && layer->factor == 0 && i != 0)) continue;
    const double w = layer->tiled ? SEG : std::max(SKY_BAKE_W, std::ceil(size().x /
                                                   (size().y > 0 ? size().y / REF_H : 1.0)));
    auto* vp = make_child<engine::CanvasViewport>("Bake");
    vp->set_size(Vec2(std::floor(w * k), std::floor(REF_H * k)));
    vp->transparent_bg = true;
    vp->capture = true;
    vp->request_render();
    const bool tiled = layer->tiled;
    BackdropLayer::Painter painter = layer->painter;
    vp->make_child<BackdropOverlay>([painter, tiled, k](DrawList& dl) {
      dl.set_transform(Vec2(), 0, Vec2(k, k));
      if (tiled) {
        // The neighbouring copies are painted too, so a shape hanging over one edge of the segment
        // reappears at the other and the tiles join.
        for (double o : {-SEG, 0.0, SEG}) painter(dl, o);
      } else {
        painter(dl, 0);
      }
    });
    const bool ok = co_await await_render(*t, *vp, alive);
    // This test comes before the viewport is used, since the viewport is a child of the backdrop
    // and may have gone with it.
    if (!*alive) co_return;
    engine::Image img = vp->captured();
    vp->queue_free();
    // A failed read ends the bake and leaves the remaining layers painted live. A picture without
    // a visible pixel skips just its own layer.
    if (!ok || engine::image_empty(img)) co_return;
    const auto [first, last] = used_rows(img);
    if (first > last) continue;
    layer->tex = engine::Texture::from_image(crop_rows(img, first, last));
    layer->tex_y = first;
    layer->tex_scale = k;
    layer->queue_redraw();
  }
}

// --- preview cache ---

std::string WorldBackdrop::preview_key(int world, Vec2 px, double cam_x) {
  // Fractions are cut off, so widths 320.2 and 320.7 share a key: world 3 at 320 by 180 from
  // camera 600 gives 3_320_180_600.
  char buf[96];
  std::snprintf(buf, sizeof buf, "%d_%d_%d_%d", world, static_cast<int>(px.x),
                static_cast<int>(px.y), static_cast<int>(cam_x));
  return buf;
}

std::vector<std::string> WorldBackdrop::preview_keys() {
  const auto& order = preview_cache().order;
  return {order.begin(), order.end()};
}

TexPtr WorldBackdrop::preview_lookup(const std::string& key) {
  PreviewCache& c = preview_cache();
  auto it = c.map.find(key);
  if (it == c.map.end()) return nullptr;
  c.order.remove(key);
  c.order.push_back(key);
  return it->second;
}

void WorldBackdrop::preview_store(const std::string& key, TexPtr tex) {
  PreviewCache& c = preview_cache();
  // Removing the key first keeps it from standing in the order twice when a picture is stored
  // again.
  c.order.remove(key);
  c.map[key] = std::move(tex);
  c.order.push_back(key);
  while (c.order.size() > PREVIEW_CACHE) {
    c.map.erase(c.order.front());
    c.order.pop_front();
  }
}

void WorldBackdrop::clear_cache() {
  preview_cache().map.clear();
  preview_cache().order.clear();
}

namespace {

engine::Task preview_task(engine::Control* host, int world, Vec2 px, double cam_x,
                          std::string key, std::shared_ptr<engine::Completion<TexPtr>> out) {
  // Resolves with nothing when the task ends early (host freed, nothing read back).
  struct Guard {
    std::shared_ptr<engine::Completion<TexPtr>> c;
    ~Guard() {
      if (!c->resolved()) c->resolve(TexPtr());
    }
  } guard{out};
  engine::SceneTree* t = host->tree();
  if (!t) co_return;
  // The scenery is set up before it enters the render target, which is already in the tree.
  std::unique_ptr<engine::Control> scenery;
  // A world whose manifest is refused also ends up with a null kit and gets the painted scenery.
  std::shared_ptr<const WorldKit> kit = WorldKit::enabled(world) ? WorldKit::for_world(world)
                                                                 : nullptr;
  if (kit) {
    auto kb = std::make_unique<KitBackdrop>();
    kb->setup(kit, 1);
    kb->fx_enabled = false;
    kb->set_camera(Vec2(cam_x, 0));
    scenery = std::move(kb);
  } else {
    auto wb = std::make_unique<WorldBackdrop>();
    wb->setup(world);
    // These switches have to be set before the scenery joins the viewport, because entering the
    // tree starts the build.
    wb->bake = false;
    wb->set_fx_enabled(false);
    wb->quality = 2;
    scenery = std::move(wb);
  }
  auto* vp = host->make_child<engine::CanvasViewport>("PreviewBake");
  vp->set_size(px);
  vp->transparent_bg = false;
  vp->capture = true;
  vp->request_render();
  engine::Control* placed = vp->add_child(std::move(scenery));
  placed->set_size(px);
  // The painted backdrop takes its camera here, once its layers exist; the kit version received it
  // above.
  if (auto* wb = dynamic_cast<WorldBackdrop*>(placed)) wb->set_camera(Vec2(cam_x, 0));
  auto alive = std::make_shared<bool>(true);
  const bool ok = co_await await_render(*t, *vp, alive);
  engine::Image img = vp->captured();
  vp->queue_free();
  if (!ok || engine::image_empty(img)) co_return;
  TexPtr tex = engine::Texture::from_image(std::move(img));
  // Stored before resolving, so whoever waits on the result can already find it in the cache.
  WorldBackdrop::preview_store(key, tex);
  out->resolve(tex);
}

}  // namespace

engine::Future<TexPtr> WorldBackdrop::bake_preview(engine::Control& host, int world, Vec2 px,
                                                   double cam_x) {
  // Clamping before the key is made lets worlds 0 and 1 share one entry.
  world = std::clamp(world, 1, 30);
  const std::string key = preview_key(world, px, cam_x);
  if (TexPtr hit = preview_lookup(key)) return engine::Future<TexPtr>::resolved(hit);
  auto out = std::make_shared<engine::Completion<TexPtr>>();
  engine::Future<TexPtr> f = out->future();
  if (!host.inside_tree()) return engine::Future<TexPtr>::resolved(TexPtr());
  host.start(preview_task(&host, world, px, cam_x, key, out));
  return f;
}

}  // namespace tumblo
