// The skin thumbnail service on real files in a temporary user folder: queue order, duplicates,
// restarts from file, unreadable files, empty read-backs, headless, and every catalogue skin
// rendered through the real pump.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "engine/io/image.hpp"
#include "engine/io/json.hpp"
#include "engine/io/paths.hpp"
#include "engine/render3d/gl_viewport_backend.hpp"
#include "src/stage/thumbs.hpp"
#include "tests/engine/io/sparse_file.hpp"
#include "tests/engine/io/temp_dir.hpp"
#include "tests/src/stage/stage_render.hpp"

namespace tumblo {
namespace {

using Ready = std::pair<int64_t, std::shared_ptr<engine::Texture>>;

// A tree whose draw step renders the sub-viewports with `backend`.
struct ThumbWorld {
  engine::SceneTree tree;
  Thumbs* thumbs = nullptr;
  std::vector<Ready> ready;
  engine::Rng rng{6};
  ThumbWorld(const std::string& folder, bool draws, engine::Viewport3DBackend* backend) {
    tree.use_fake_clock();
    if (backend) tree.set_draw_hook([this, backend] { engine::render_sub_viewports(tree, *backend); });
    thumbs = tree.root()->add_child(std::make_unique<Thumbs>(draws, folder));
    thumbs->rng = &rng;
    thumbs->thumb_ready().connect(
        [this](int64_t id, std::shared_ptr<engine::Texture> t) { ready.emplace_back(id, t); });
  }
  // Runs frames until `n` pictures were announced and the pump is idle (at most `limit` frames).
  void run_until(size_t n, int limit = 2000) {
    for (int i = 0; i < limit && (ready.size() < n || thumbs->busy()); ++i)
      tree.advance(1.0 / 60, 1.0 / 60);
  }
};

struct ThumbsTest : ::testing::Test {
  engine::testing::TempDir dir;
  std::string folder() const { return dir.file("user/thumbs"); }
};

TEST_F(ThumbsTest, HeadlessNeverQueues) {
  ThumbWorld w(folder(), false, nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(folder()));
  EXPECT_EQ(w.thumbs->get_thumb(24), nullptr);
  w.tree.advance(1.0, 1.0 / 60);
  EXPECT_TRUE(w.thumbs->queue().empty());
  EXPECT_TRUE(w.ready.empty());
  EXPECT_EQ(w.thumbs->viewport(), nullptr);
  EXPECT_EQ(w.thumbs->file_for(24), folder() + "/skin_24_v4.png");
}

TEST_F(ThumbsTest, OnlyPicturesOfTheThumbSizeAreRead) {
  // Read whole, a sparse 40 GB file would exhaust memory; a small file can claim a huge picture.
  ThumbWorld w(folder(), false, nullptr);
  struct Case {
    const char* what;
    int64_t skin;
    int width, height;  // 0: a sparse 40 GB file
    bool served;
  } cases[] = {
      {"the thumb size", 1, Thumbs::WIDTH, Thumbs::HEIGHT, true},
      {"smaller", 2, 64, 80, true},
      {"too wide", 3, Thumbs::WIDTH + 1, Thumbs::HEIGHT, false},
      {"too tall", 4, Thumbs::WIDTH, Thumbs::HEIGHT + 1, false},
      {"a sparse 40 GB file", 5, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = w.thumbs->file_for(c.skin);
    if (c.width == 0) {
      ASSERT_TRUE(engine::testing::make_sparse_file(file));
    } else {
      ASSERT_TRUE(
          engine::save_png(file, engine::Image(c.width, c.height, engine::Color(0, 0, 1, 1))));
    }
    const auto tex = w.thumbs->get_thumb(c.skin);
    EXPECT_EQ(tex != nullptr, c.served);
    if (tex) {
      EXPECT_EQ(tex->width(), c.width);
    }
  }
}

TEST_F(ThumbsTest, EmptyReadBackCachesNothing) {
  engine::NullViewport3DBackend null;
  ThumbWorld w(folder(), true, &null);
  EXPECT_EQ(w.thumbs->get_thumb(3), nullptr);
  EXPECT_EQ(w.thumbs->queue().size(), 1u);
  for (int i = 0; i < 20; ++i) w.tree.advance(1.0 / 60, 1.0 / 60);
  EXPECT_FALSE(w.thumbs->busy());
  EXPECT_EQ(w.thumbs->renders(), 1);
  EXPECT_TRUE(w.ready.empty());
  EXPECT_FALSE(std::filesystem::exists(w.thumbs->file_for(3)));
  // The id left the queue: the next request queues it again.
  EXPECT_EQ(w.thumbs->get_thumb(3), nullptr);
  EXPECT_EQ(w.thumbs->queue().size(), 1u);
}

struct ThumbsRender : ThumbsTest {
  void SetUp() override {
    if (!test::gl()) GTEST_SKIP() << "no GL: " << engine::OffscreenGlContext::last_error();
    backend = std::make_unique<engine::GlViewport3DBackend>();
    ASSERT_TRUE(backend->ok());
  }
  void TearDown() override {
    if (test::gl()) backend.reset();
  }
  std::unique_ptr<engine::GlViewport3DBackend> backend;
};

TEST_F(ThumbsRender, TenSkinsInOrderThenFromMemoryAndFromFile) {
  const int64_t ids[] = {0, 5, 17, 24, 29, 33, 42, 54, 59, 53};
  {
    ThumbWorld w(folder(), true, backend.get());
    for (int64_t id : ids) EXPECT_EQ(w.thumbs->get_thumb(id), nullptr);
    for (int64_t id : {5, 24, 5}) EXPECT_EQ(w.thumbs->get_thumb(id), nullptr);  // no new renders
    EXPECT_EQ(w.thumbs->queue().size(), 10u);
    w.run_until(10);
    ASSERT_EQ(w.ready.size(), 10u);
    EXPECT_EQ(w.thumbs->renders(), 10);
    for (size_t i = 0; i < 10; ++i) {
      EXPECT_EQ(w.ready[i].first, ids[i]);
      ASSERT_NE(w.ready[i].second, nullptr);
      EXPECT_EQ(w.ready[i].second->width(), Thumbs::WIDTH);
      EXPECT_EQ(w.ready[i].second->height(), Thumbs::HEIGHT);
      EXPECT_EQ(w.thumbs->get_thumb(ids[i]), w.ready[i].second);  // from memory
      const auto img = engine::load_png(w.thumbs->file_for(ids[i]));
      ASSERT_TRUE(img) << ids[i];
      EXPECT_EQ(img->width, 192);
      EXPECT_EQ(img->height, 224);
    }
    // One model at a time, and none is left once the pump is done.
    w.tree.advance(0.1, 1.0 / 60);
    EXPECT_EQ(w.thumbs->viewport()->find("Stage")->child_count(), 5);  // environment, 3 lights, camera
    EXPECT_TRUE(w.thumbs->queue().empty());
    EXPECT_TRUE(w.ready[7].first == 54);
  }
  // A restart serves the files at once, with no render and no signal.
  ThumbWorld again(folder(), true, backend.get());
  for (int64_t id : ids) {
    auto tex = again.thumbs->get_thumb(id);
    ASSERT_NE(tex, nullptr) << id;
    EXPECT_EQ(tex->width(), 192);
  }
  again.tree.advance(0.2, 1.0 / 60);
  EXPECT_TRUE(again.ready.empty());
  EXPECT_EQ(again.thumbs->renders(), 0);
}

TEST_F(ThumbsRender, UnreadableFileIsRenderedAgainAndOverwritten) {
  std::filesystem::create_directories(folder());
  ThumbWorld w(folder(), true, backend.get());
  ASSERT_TRUE(engine::write_file(w.thumbs->file_for(7), "not a picture"));
  EXPECT_EQ(w.thumbs->get_thumb(7), nullptr);
  w.run_until(1);
  ASSERT_EQ(w.ready.size(), 1u);
  const auto img = engine::load_png(w.thumbs->file_for(7));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 192);
}

TEST_F(ThumbsRender, FailedSaveStillServesThePicture) {
  // The folder is a plain file: nothing can be written below it.
  ASSERT_TRUE(engine::write_file(dir.file("blocked"), "x"));
  ThumbWorld w(dir.file("blocked"), true, backend.get());
  EXPECT_EQ(w.thumbs->get_thumb(1), nullptr);
  w.run_until(1);
  ASSERT_EQ(w.ready.size(), 1u);
  EXPECT_EQ(w.thumbs->get_thumb(1), w.ready[0].second);
  EXPECT_FALSE(std::filesystem::exists(w.thumbs->file_for(1)));
}

// Every catalogue skin through the real pump: framed, transparent, distinct, and a sheet for a
// person to look at.
TEST_F(ThumbsRender, EveryCatalogueSkin) {
  const auto skins = engine::read_json(engine::data_path("data/skins.json"));
  ASSERT_TRUE(skins && skins->is_array());
  std::vector<int64_t> ids;
  for (const auto& s : *skins) ids.push_back(s.at("id").get<int64_t>());
  ThumbWorld w(folder(), true, backend.get());
  for (int64_t id : ids) w.thumbs->get_thumb(id);
  w.run_until(ids.size(), 20000);
  ASSERT_EQ(w.ready.size(), ids.size());
  const int cols = 10, rows = int((ids.size() + cols - 1) / cols);
  engine::Image sheet(cols * 192, rows * 224, engine::Color(0.93, 0.95, 0.98, 1));
  std::map<int64_t, engine::Image> pics;
  for (size_t k = 0; k < ids.size(); ++k) {
    const auto img = engine::load_png(w.thumbs->file_for(ids[k]));
    ASSERT_TRUE(img) << ids[k];
    ASSERT_EQ(img->width, 192);
    ASSERT_EQ(img->height, 224);
    for (auto [x, y] : {std::pair{0, 0}, {191, 0}, {0, 223}, {191, 223}})
      EXPECT_EQ(img->get_pixel(x, y).a, 0) << ids[k];
    int x0 = 192, x1 = -1, y0 = 224, y1 = -1;
    for (int y = 0; y < 224; ++y)
      for (int x = 0; x < 192; ++x)
        if (img->get_pixel(x, y).a > 0.5)
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_GE(x1, 0) << ids[k];
    EXPECT_LT(y1, 222) << ids[k];  // clear of the bottom edge
    EXPECT_NEAR((x0 + x1) / 2.0, 96, 24) << ids[k];
    EXPECT_GT(y1 - y0, 224 / 2) << ids[k];
    for (int y = 0; y < 224; ++y)
      for (int x = 0; x < 192; ++x) {
        const engine::Color p = img->get_pixel(x, y);
        const engine::Color bg = sheet.get_pixel(int(k % cols) * 192 + x, int(k / cols) * 224 + y);
        sheet.set_pixel(int(k % cols) * 192 + x, int(k / cols) * 224 + y,
                        engine::Color(p.r * p.a + bg.r * (1 - p.a), p.g * p.a + bg.g * (1 - p.a),
                                      p.b * p.a + bg.b * (1 - p.a), 1));
      }
    pics.emplace(ids[k], *img);
  }
  test::save(sheet, "thumbs_sheet");
  // No two alike.
  for (auto a = pics.begin(); a != pics.end(); ++a)
    for (auto b = std::next(a); b != pics.end(); ++b) EXPECT_NE(a->second.pixels, b->second.pixels)
                                                          << a->first << " " << b->first;
  // 54 is Dizo in a red cap and shirt, not the plain mythic 53.
  auto reds = [](const engine::Image& img) {
    int n = 0;
    for (int y = 0; y < 224; ++y)
      for (int x = 0; x < 192; ++x) {
        const engine::Color p = img.get_pixel(x, y);
        n += p.a > 0.5 && p.r > 0.6 && p.g < 0.35 && p.b < 0.4;
      }
    return n;
  };
  if (pics.count(54) && pics.count(24)) {
    EXPECT_GT(reds(pics.at(54)), reds(pics.at(24)) + 300);
    EXPECT_NE(pics.at(54).pixels, pics.at(53).pixels);
  }
}

}  // namespace
}  // namespace tumblo
