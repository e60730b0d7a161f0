// Canvas batching, UI layout and label drawing costs (CPU only unless a benchmark says llvmpipe).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/math/rng.hpp"
#include "engine/render/canvas_batcher.hpp"
#include "engine/render/font.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/render/style_box.hpp"
#include "engine/render/text_paragraph.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "engine/ui/label.hpp"

namespace engine {
namespace {

// Without TUMBLO_DATA_DIR the path is relative to the working directory, so the benchmark then has
// to be started from a folder that contains assets/fonts.
std::string font_path(const char* file) {
  const char* d = std::getenv("TUMBLO_DATA_DIR");
  return std::string(d ? d : ".") + "/assets/fonts/" + file;
}

struct Fonts {
  std::shared_ptr<Font> body = Font::load(font_path("Nunito-Regular.ttf"));
  std::shared_ptr<Font> display = Font::load(font_path("LilitaOne-Regular.ttf"));
};

// Loaded on the first call and shared from then on. The constructor of Scene calls this function,
// so the fonts are complete before the static scene is and, as statics end in reverse order,
// outlive it.
Fonts& fonts() {
  static Fonts f;
  return f;
}

const char* WORDS[] = {"Main",
                       "Toko",
                       "Dunia 3",
                       "Hadiah harian",
                       "Skor: 1.250",
                       "Teman",
                       "Level 12 • Selesai",
                       "Kembali",
                       "Pengaturan",
                       "Koin"};

// 20,000 commands over 200 items: 60 % rectangles and rounded style boxes (a tenth of them textured
// from three image atlases, in their own items; the boxes anti-aliased with 6 segments per corner,
// half of them with borders and a thicker bottom edge), 25 % polygons, 15 % text runs in both
// fonts.
struct Scene {
  // lists[i] and states[i] belong to the same canvas item, so both vectors must keep the same
  // length and order.
  std::vector<DrawList> lists;
  std::vector<CanvasItemState> states;
  std::vector<TextureAtlas> atlases;
  std::vector<std::shared_ptr<Texture>> icons;
  std::vector<TextParagraph> texts;
  int commands = 0;

  Scene() : lists(200), states(200), atlases(3) {
    // Fills icons atlas by atlas, eight to each, so picture k of atlas a is icons[a * 8 + k]. Both
    // recording loops use this formula, and it breaks if the order or the eight changes.
    for (int a = 0; a < 3; ++a)
      for (int i = 0; i < 8; ++i)
        icons.push_back(atlases[a].add(Image(32, 32, Color::from_hsv(i / 8.0, 0.6, 1))));
    StyleBoxFlat box;
    box.set_corner_radius_all(12);
    box.corner_detail = 6;
    box.border_width = {3, 3, 3, 7};
    box.bg_color = Color(1, 0.97, 0.9);
    box.border_color = Color(0.77, 0.55, 0.32);
    StyleBoxFlat plain;
    plain.set_corner_radius_all(16);
    plain.corner_detail = 6;
    plain.bg_color = Color(0.27, 0.16, 0.08, 0.5);
    // The fixed seed gives the same layout in each run. Two numbers are drawn per command whatever
    // its kind, which keeps the positions in step with the recording benchmark that uses the same
    // seed.
    Rng rng(42);
    texts.resize(3000);
    // Odd entries use the body font and even ones the display font. Calling lines() shapes the
    // text now, so that drawing it later does not include shaping.
    for (size_t i = 0; i < texts.size(); ++i) {
      texts[i].set(i % 2 ? fonts().body : fonts().display, i % 3 ? 20 : 28, WORDS[i % 10]);
      texts[i].lines();
    }
    int text_i = 0;
    TextStyle ts;
    ts.color = Color(0.29, 0.2, 0.15);
    for (int item = 0; item < 200; ++item) {
      DrawList& l = lists[item];
      // Places the items on a grid of 20 columns and 10 rows. Item 45 is in column 5 and row 2, at
      // (300, 140).
      states[item].transform = Transform2D::translation(Vec2((item % 20) * 60, (item / 20) * 70));
      bool image_item = item >= 180;
      for (int c = 0; c < 100; ++c) {
        double x = rng.randf_range(0, 300), y = rng.randf_range(0, 300);
        // Integer division spreads the 20 image items over the three atlases: items 180 to 186 use
        // atlas 0, 187 to 193 use atlas 1 and 194 to 199 use atlas 2. Neighbouring items mostly
        // share a texture.
        if (image_item) {
          // Icons grouped per atlas, as a screen draws its skin images together.
          int atlas = (item - 180) * 3 / 20;
          l.add_texture_rect(icons[atlas * 8 + c % 8], Rect2(x, y, 32, 32));
        } else if (c < 55) {
          // Odd commands are plain rectangles and even ones style boxes. Of the even ones,
          // multiples of 4 get the bordered box and the rest the plain one, so kinds alternate
          // within an item.
          if (c % 2)
            l.add_rect(Rect2(x, y, 40, 20), Color(0.4, 0.7, 0.3));
          else
            l.add_style_box(c % 4 ? plain : box, Rect2(x, y, 120, 48));
        } else if (c < 83) {
          // The outline is concave, as its fourth point cuts inwards, so the polygons are not
          // limited to the easy convex case.
          Vec2 pts[6] = {{x, y},           {x + 30, y + 5}, {x + 40, y + 30},
                         {x + 20, y + 15}, {x + 5, y + 35}, {x - 5, y + 12}};
          l.add_colored_polygon(pts, Color(0.9, 0.5, 0.2), true);
        } else {
          // The 180 items without images draw 17 texts each, 3060 in all, so the index wraps and
          // the first 60 of the 3000 paragraphs are drawn twice.
          texts[text_i++ % texts.size()].draw(l, Vec2(x, y), ts);
        }
        ++commands;
      }
    }
  }
};

// Built on the first call and shared by the benchmarks that draw it. They call it before their
// loops, so the construction is not timed.
Scene& scene() {
  static Scene s;
  return s;
}

void BM_Batch20kCommands(benchmark::State& state) {
  Scene& s = scene();
  CanvasFrame frame;
  // Frame and batcher live outside the loop, so storage they keep can be used again from pass to
  // pass. The frame still holds the last pass when the counters are read.
  CanvasBatcher batcher;
  for (auto _ : state) {
    batcher.begin(frame, Vec2(1280, 720));
    for (size_t i = 0; i < s.lists.size(); ++i) batcher.add(s.lists[i], s.states[i]);
    batcher.end();
    benchmark::DoNotOptimize(frame.vertices.data());
  }
  state.counters["commands"] = s.commands;
  state.counters["draw_calls"] = static_cast<double>(frame.calls.size());
  state.counters["vertices"] = static_cast<double>(frame.vertices.size());
}
BENCHMARK(BM_Batch20kCommands)->Unit(benchmark::kMillisecond);

// The same frame when every list is recorded again (every item redrawn), then batched.
void BM_Record20kCommandsAndBatch(benchmark::State& state) {
  Scene& s = scene();
  StyleBoxFlat box;
  box.set_corner_radius_all(12);
  box.corner_detail = 6;
  box.border_width = {3, 3, 3, 7};
  StyleBoxFlat plain;
  plain.set_corner_radius_all(16);
  plain.corner_detail = 6;
  TextStyle ts;
  CanvasFrame frame;
  CanvasBatcher batcher;
  std::vector<DrawList> lists(200);
  for (auto _ : state) {
    // Generator and text index start afresh on each pass, so all passes record the same commands.
    Rng rng(42);
    int text_i = 0;
    for (int item = 0; item < 200; ++item) {
      DrawList& l = lists[item];
      // The lists are reused between passes. Without this call each pass would add another 100
      // commands to every item.
      l.clear();
      for (int c = 0; c < 100; ++c) {
        double x = rng.randf_range(0, 300), y = rng.randf_range(0, 300);
        if (item >= 180)
          l.add_texture_rect(s.icons[((item - 180) * 3 / 20) * 8 + c % 8], Rect2(x, y, 32, 32));
        else if (c < 55) {
          if (c % 2)
            l.add_rect(Rect2(x, y, 40, 20), Color(0.4, 0.7, 0.3));
          else
            l.add_style_box(c % 4 ? plain : box, Rect2(x, y, 120, 48));
        } else if (c < 83) {
          Vec2 pts[6] = {{x, y},           {x + 30, y + 5}, {x + 40, y + 30},
                         {x + 20, y + 15}, {x + 5, y + 35}, {x - 5, y + 12}};
          l.add_colored_polygon(pts, Color(0.9, 0.5, 0.2), true);
        } else {
          // Draws the paragraphs shaped by the scene, so the result covers recording and batching
          // of text but not its shaping.
          s.texts[text_i++ % s.texts.size()].draw(l, Vec2(x, y), ts);
        }
      }
    }
    batcher.begin(frame, Vec2(1280, 720));
    for (size_t i = 0; i < lists.size(); ++i) batcher.add(lists[i], s.states[i]);
    batcher.end();
    benchmark::DoNotOptimize(frame.vertices.data());
  }
  state.counters["draw_calls"] = static_cast<double>(frame.calls.size());
}
BENCHMARK(BM_Record20kCommandsAndBatch)->Unit(benchmark::kMillisecond);

// The whole frame on the GL backend: batching, upload and Mesa's llvmpipe rasterising it.
void BM_FullFrameLlvmpipe(benchmark::State& state) {
  auto device = GlRenderDevice::create_offscreen(1280, 720);
  // A machine without a usable GL context reports the benchmark as skipped instead of crashing on
  // the null device.
  if (!device) {
    state.SkipWithError("no GL context");
    return;
  }
  Scene& s = scene();
  CanvasFrame frame;
  CanvasBatcher batcher;
  for (auto _ : state) {
    batcher.begin(frame, Vec2(1280, 720));
    for (size_t i = 0; i < s.lists.size(); ++i) batcher.add(s.lists[i], s.states[i]);
    batcher.end();
    device->render_canvas(frame, nullptr, Color(0, 0, 0, 1));
    // The read comes after the draw and inside the timed loop. Without the wait, the loop could
    // measure only the handing over of commands and not the rasterising.
    Image px = device->read_pixels(Texture::render_target(1, 1));  // waits for the GPU
    benchmark::DoNotOptimize(px.pixels.data());
  }
  state.counters["draw_calls"] = static_cast<double>(device->last_draw_calls());
}
BENCHMARK(BM_FullFrameLlvmpipe)->Unit(benchmark::kMillisecond)->Iterations(20);

// A 2,100-control tree (50 rows of 41 controls: margins, labels and spacers in boxes) laid out
// after a resize.
void BM_Layout2000ControlsAfterResize(benchmark::State& state) {
  SceneTree tree;
  tree.use_fake_clock();
  auto* vp = tree.root()->make_child<GuiViewport>("vp");
  auto theme = std::make_shared<Theme>();
  theme->default_font = fonts().body;
  theme->default_font_size = 18;
  vp->set_theme(theme);
  vp->set_size(Vec2(1280, 720));
  auto* root = vp->make_child<VBoxContainer>("root");
  root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
  // Starts at 1 for the root box. Each row adds itself, 18 cells with a label each and 5 spacers,
  // which is 42, so the total is 1 + 50 * 42 = 2101.
  int count = 1;
  for (int r = 0; r < 50; ++r) {
    auto* row = root->make_child<HBoxContainer>("row");
    row->size_flags_vertical = SizeFlags::EXPAND_FILL;
    ++count;
    for (int c = 0; c < 18; ++c) {
      auto* panel = row->make_child<MarginContainer>("cell");
      panel->set_margins(2, 2, 2, 2);
      // Every third cell keeps to its own width and the other 12 of a row share what is left, so a
      // resize has to distribute space again.
      panel->size_flags_horizontal = c % 3 ? SizeFlags::EXPAND_FILL : SizeFlags::FILL;
      auto* l = panel->make_child<Label>(WORDS[(r + c) % 10]);
      (void)l;
      count += 2;
      if (c % 4 == 0) {
        panel->make_child<Control>()->set_custom_minimum_size(Vec2(8, 8));
        ++count;
      }
    }
  }
  // The first layout, with its shaping of the labels, is done before timing starts.
  vp->update_layout();
  bool wide = false;
  for (auto _ : state) {
    // Switches between 1600x900 and 1280x720, so each pass brings a real change of size. Setting
    // the same size again could leave the layout with nothing to do.
    wide = !wide;
    vp->set_size(Vec2(wide ? 1600 : 1280, wide ? 900 : 720));
    vp->update_layout();
  }
  state.counters["controls"] = count;
}
BENCHMARK(BM_Layout2000ControlsAfterResize)->Unit(benchmark::kMillisecond);

// 1,000 labels whose text is shaped already, all redrawn (draw lists recorded again).
void BM_Draw1000CachedLabels(benchmark::State& state) {
  SceneTree tree;
  tree.use_fake_clock();
  auto* vp = tree.root()->make_child<GuiViewport>("vp");
  auto theme = std::make_shared<Theme>();
  theme->default_font = fonts().body;
  theme->default_font_size = 20;
  theme->set_color("font_color", "Label", Color(0.2, 0.2, 0.2));
  theme->set_constant("outline_size", "Label", 0);
  vp->set_theme(theme);
  std::vector<Label*> labels;
  for (int i = 0; i < 1000; ++i) {
    auto* l = vp->make_child<Label>(std::string(WORDS[i % 10]) + " " + std::to_string(i));
    // Ten columns of 120 by 24 pixels: label 37 lies at (840, 72).
    l->set_rect(Rect2((i % 10) * 120, (i / 10) * 24, 120, 24));
    labels.push_back(l);
  }
  vp->update_layout();
  // Draws each label once before timing, so that shaping is already done and the loop measures
  // recording alone. In the loop, queue_redraw marks the finished list as out of date before it is
  // fetched again.
  for (Label* l : labels) l->draw_list();
  for (auto _ : state) {
    for (Label* l : labels) {
      l->queue_redraw();
      benchmark::DoNotOptimize(&l->draw_list());
    }
  }
}
BENCHMARK(BM_Draw1000CachedLabels)->Unit(benchmark::kMillisecond);

// 1,000 labels given new text each time (shaping with HarfBuzz, glyphs cached).
void BM_Shape1000Labels(benchmark::State& state) {
  std::vector<TextParagraph> ps(1000);
  int round = 0;
  for (auto _ : state) {
    // The number at the end changes with each pass, so a paragraph does not get the text it
    // already holds. Within one pass there are ten different strings, each used by 100 paragraphs.
    ++round;
    for (size_t i = 0; i < ps.size(); ++i) {
      ps[i].set(fonts().body, 20, std::string(WORDS[i % 10]) + " " + std::to_string(round));
      benchmark::DoNotOptimize(ps[i].lines().data());
    }
  }
}
BENCHMARK(BM_Shape1000Labels)->Unit(benchmark::kMillisecond);

// A 4,000-character line cut with an ellipsis to 200 px (line breaking only; shaped once).
void BM_EllipsiseLongLine(benchmark::State& state) {
  // Words are picked by the current length until the text has at least 4000 bytes. The text is set
  // once, before the loop, and only the width changes afterwards.
  std::string text;
  while (text.size() < 4000) text += std::string(WORDS[text.size() % 10]) + " ";
  TextParagraph p;
  p.set(fonts().body, 20, text);
  p.set_ellipsis(true);
  double width = 200;
  for (auto _ : state) {
    width = width == 200 ? 201 : 200;  // a new width lays the shaped line out again
    p.set_width(width);
    benchmark::DoNotOptimize(p.lines().data());
  }
}
BENCHMARK(BM_EllipsiseLongLine)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
