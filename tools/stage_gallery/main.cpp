// stage-gallery <folder>: every set at detail 0-2, a party row, a runner-view sheet and every
// catalogue skin's thumbnail through the real thumbnail service, as PNGs for a person's eye.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/io/image.hpp"
#include "engine/io/json.hpp"
#include "engine/io/paths.hpp"
#include "engine/render3d/gl_context.hpp"
#include "engine/render3d/gl_viewport_backend.hpp"
#include "src/stage/cat_view.hpp"
#include "src/stage/gameplay_skin_fx.hpp"
#include "src/stage/hero_stage.hpp"
#include "src/stage/monster_view.hpp"
#include "src/stage/stage_view.hpp"
#include "src/stage/thumbs.hpp"

namespace fs = std::filesystem;
using namespace tumblo;

namespace {

// Composites `img` (straight alpha) onto `sheet` at (ox, oy).
void blit(engine::Image& sheet, const engine::Image& img, int ox, int oy) {
  // The bounds clip at the right and bottom edges, so an image larger than its cell is cut off by
  // the sheet. Nothing clips at the left or top, so ox and oy must be zero or more.
  for (int y = 0; y < img.height && oy + y < sheet.height; ++y)
    for (int x = 0; x < img.width && ox + x < sheet.width; ++x) {
      const engine::Color p = img.get_pixel(x, y), b = sheet.get_pixel(ox + x, oy + y);
      // Source-over blend: a red of 1.0 at alpha 0.25 over 0.2 gives 0.25 + 0.15 = 0.4. The result
      // is written opaque, whatever alpha either pixel had.
      sheet.set_pixel(ox + x, oy + y,
                      engine::Color(p.r * p.a + b.r * (1 - p.a), p.g * p.a + b.g * (1 - p.a),
                                    p.b * p.a + b.b * (1 - p.a), 1));
    }
}

// Each call builds its own tree, viewport and stage, and hands the picture back by value, so no
// stage state carries over from one picture to the next.
engine::Image render_stage(engine::Viewport3DBackend& backend, const std::string& variant,
                           const std::string& camera, int detail, int skin, int w, int h,
                           bool transparent, int grade) {
  engine::SceneTree tree;
  tree.use_fake_clock();
  auto* vp = tree.root()->make_child<engine::SubViewport>("Stage");
  vp->set_size(w, h);
  vp->msaa = engine::Msaa::X4;
  vp->transparent_bg = transparent;
  // Drawing is left to the explicit request_render() below, which comes after the grade, fog,
  // effects and camera are set.
  vp->update_mode = engine::UpdateMode::Disabled;
  std::unique_ptr<HeroStage> s = HeroStage::create();
  s->camera_preset = camera;
  s->props->set_variant(variant);
  s->hero->preset(skin, engine::Json::object());
  // The viewport owns the stage from here on and `s` is empty, so later lines use the raw pointer.
  HeroStage* stage = vp->add_child(std::move(s));
  // No settings service here: the set's level and grade are chosen by hand after the setup.
  stage->props->set_detail(detail);
  stage->props->set_visual_grade(grade);
  // A background alpha of 0 lets blit() show the sheet's own colour around the hero.
  if (transparent) stage->env_node->environment.background = engine::Color(0, 0, 0, 0);
  stage->env_node->environment.fog_enabled = variant == "village" && detail == 2;
  stage->hero->refresh_premium("ultra_plus", true);
  // The cast keeps the aspect fractional: 300 x 600 gives 0.5, where integer division would give
  // 0.
  if (camera == "party") stage->camera->fov = StageView::party_fov(double(w) / h);
  tree.advance(1.0, 1.0 / 60);
  vp->request_render();
  engine::render_sub_viewports(tree, backend);
  return vp->get_image();
}

}  // namespace

// Returns 2 for a missing argument, 1 when there is no GL context or a failure was counted, and 0
// otherwise.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: stage-gallery <folder>\n");
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);
  // Declared ahead of the backend, so the context outlives it when main returns.
  auto ctx = engine::OffscreenGlContext::create();
  if (!ctx) {
    std::fprintf(stderr, "stage-gallery: %s\n", engine::OffscreenGlContext::last_error().c_str());
    return 1;
  }
  engine::GlViewport3DBackend backend;
  int failures = 0;
  // A failed write is counted instead of ending the run, so the remaining pictures are still
  // produced.
  auto save = [&](const std::string& name, const engine::Image& img) {
    if (!engine::save_png((out / name).string(), img)) ++failures;
  };
  // Every set at detail 0-2.
  const char* variants[] = {"village", "studio", "podium", "podium_v3"};
  // Four variants at three details give twelve files. For example, set_podium_d1.png uses skin 30
  // (24 + 6 * 1), the showroom camera and grade 0.
  for (const char* v : variants)
    for (int d = 0; d <= 2; ++d)
      save(std::string("set_") + v + "_d" + std::to_string(d) + ".png",
           render_stage(backend, v, v == std::string("village") ? "lobby" : "showroom", d, 24 + 6 * d,
                        1280, 720, false, d == 2 ? 4 : 0));
  // A party row of five podiums.
  engine::Image party(5 * 300, 600, engine::Color::hex("2c3e66"));
  for (int i = 0; i < 5; ++i)
    blit(party, render_stage(backend, "podium_v3", "party", 2, 29 + 6 * i, 300, 600, true, 2), i * 300, 0);
  save("party_row.png", party);
  // Runner views: a row of skins posed running, plus the monster of every world.
  {
    engine::SceneTree tree;
    tree.use_fake_clock();
    const int skins[] = {0, 17, 24, 29, 35, 41, 47, 53, 54, 59};
    engine::Image sheet(10 * 256, 320 + 160, engine::Color::hex("eef3fa"));
    int k = 0;
    for (int id : skins) {
      auto* v = tree.root()->make_child<CatView>();
      v->setup(id, engine::Json::object(), 256);
      GameplaySkinFX::sync_model(v->cat, id, true, "ultra_plus", true);
      // Time runs from 0.5 to about 1.13 in steps equal to the 1/30 passed last. Even columns run
      // and odd ones jump.
      for (int i = 0; i < 20; ++i) v->cat->pose(0.5 + i / 30.0, k % 2 ? "jump" : "run", 0, 1, 1.0 / 30);
      engine::render_sub_viewports(tree, backend);
      blit(sheet, v->get_image(), k * 256, 0);
      // Freed before the next view is made, so a render pass has a single view to draw.
      v->free_now();
      ++k;
    }
    for (int world = 0; world < 5; ++world) {
      auto* m = tree.root()->make_child<MonsterView>();
      m->setup(world);
      m->update_mode = engine::UpdateMode::Disabled;
      // The last argument cycles through -1, 0, 1, -1, 0 over the five worlds.
      m->pose(0.3 + world, true, world % 3 - 1);
      m->request_render();
      engine::render_sub_viewports(tree, backend);
      blit(sheet, m->get_image(), world * 256 + 48, 320);
      m->free_now();
    }
    save("runner_sheet.png", sheet);
  }
  // Every catalogue skin through the real thumbnail service.
  {
    const fs::path folder = out / "thumbs";
    // Clears earlier thumbnails, so the sheet below cannot pick up a PNG from a previous run.
    fs::remove_all(folder);
    engine::SceneTree tree;
    tree.use_fake_clock();
    tree.set_draw_hook([&] { engine::render_sub_viewports(tree, backend); });
    auto* thumbs = tree.root()->add_child(std::make_unique<Thumbs>(true, folder.string()));
    std::vector<int64_t> ids;
    if (auto skins = engine::read_json(engine::data_path("data/skins.json")); skins && skins->is_array())
      for (const auto& s : *skins) ids.push_back(s.value("id", 0));
    int ready = 0;
    // Connected before the requests are made, so no completion can go uncounted.
    thumbs->thumb_ready().connect([&](int64_t, std::shared_ptr<engine::Texture>) { ++ready; });
    for (int64_t id : ids) thumbs->get_thumb(id);
    // Ends once all ids are reported and the service is idle. The cap of 20000 steps, about 333
    // simulated seconds, stops a lost thumbnail from hanging the tool.
    for (int i = 0; i < 20000 && (ready < int(ids.size()) || thumbs->busy()); ++i) tree.advance(1.0 / 60, 1.0 / 60);
    const int cols = 10, rows = int((ids.size() + cols - 1) / cols);
    engine::Image sheet(cols * 192, rows * 224, engine::Color::hex("eef3fa"));
    // Thumbnails are read back from disk. Index 23 lands in column 3, row 2, at (576, 448); an
    // unreadable file leaves its cell blank.
    for (size_t k = 0; k < ids.size(); ++k)
      if (auto img = engine::load_png(thumbs->file_for(ids[k])))
        blit(sheet, *img, int(k % cols) * 192, int(k / cols) * 224);
    save("thumbs_sheet.png", sheet);
    if (ready != int(ids.size())) ++failures;
  }
  std::printf("stage-gallery: wrote %s (%d failures)\n", out.string().c_str(), failures);
  return failures ? 1 : 0;
}
