/*
 * Loads a world's picture manifest, checks it, and draws platforms, coins, seals, checkpoints,
 * finishes and hazards from its pictures. Validator either refuses the manifest or lists optional
 * keys to strip, so the draw methods read required keys without testing them again. Pictures are
 * loaded on first use and kept in the kit. Variety between platforms comes from a hash of their
 * order number, and motion from clocks passed in, so equal input gives an equal image. One kit at
 * a time is cached for the process, beside the set of refused worlds.
 */
#include "src/world_art/world_kit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <numbers>
#include <set>
#include <string>

#include "engine/canvas/canvas_item.hpp"
#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/texture.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::DrawList;
using engine::Json;
using engine::Rect2;
using engine::Vec2;
using TexPtr = std::shared_ptr<engine::Texture>;

constexpr double PI = std::numbers::pi;

// The kit handed out last.
std::map<int, std::shared_ptr<const WorldKit>>& kit_cache() {
  static std::map<int, std::shared_ptr<const WorldKit>> cache;
  return cache;
}

// Worlds whose kit was refused: the refusal is logged once, not on every lookup.
std::set<int>& refused_worlds() {
  static std::set<int> worlds;
  return worlds;
}

// Marks the world and returns null in one go, so for_world can return the result directly. The
// world stays refused, without its file being read again, until clear_cache.
std::shared_ptr<const WorldKit> refuse(int world, const std::string& why) {
  refused_worlds().insert(world);
  engine::print_error("world kit " + std::to_string(world) + " refused: " + why);
  return nullptr;
}

Color at_alpha(Color c, double a) {
  c.a = a;
  return c;
}

// Half away from zero, as the block and tile counts need.
double round_half_away(double v) { return std::round(v); }

// The asset root, opened once per check so that every picture is looked up from it rather than
// by its whole path.
class RootDir {
 public:
  // AT_FDCWD makes openat resolve paths against the working directory. It is negative, as is the
  // -1 of a failed open, so the destructor closes real descriptors alone.
  explicit RootDir(const std::string& root)
      : _fd(root.empty() ? AT_FDCWD : ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  // A copy would close the same descriptor a second time.
  RootDir(const RootDir&) = delete;
  RootDir& operator=(const RootDir&) = delete;
  ~RootDir() {
    if (_fd >= 0) ::close(_fd);
  }
  // True when the file at `path` under the root starts like a PNG with a non-empty size.
  bool png_loads(const std::string& path) const {
    if (path.empty()) return false;
    const char* rel = path.c_str();
    // As join_path: a leading slash still means under the root.
    if (_fd != AT_FDCWD)
      while (*rel == '/') ++rel;
    // Without a root directory no picture counts as loading, and a manifest is then refused at its
    // first required picture.
    if (_fd == -1) return false;
    const int fd = ::openat(_fd, rel, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // 24 bytes reach just far enough: the signature, the length and type of the first chunk, then
    // width and height. The pixels are not decoded here, so a picture that passes can still fail
    // in tx, and the drawing code tests for null.
    unsigned char head[24] = {};
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof head)) return false;
    static constexpr unsigned char SIG[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (!std::equal(SIG, SIG + 8, head)) return false;
    // PNG stores numbers with the highest byte first: 0, 0, 1, 44 reads as 300. The casts keep the
    // shift by 24 out of signed arithmetic.
    const auto be32 = [&](int o) {
      return (uint32_t(head[o]) << 24) | (uint32_t(head[o + 1]) << 16) |
             (uint32_t(head[o + 2]) << 8) | uint32_t(head[o + 3]);
    };
    return be32(16) > 0 && be32(20) > 0;
  }

 private:
  int _fd;
};

// Hands back the stored string without a copy. Check is_string first, as is_path does.
const std::string& text_of(const Json& v) { return v.get_ref<const std::string&>(); }

bool is_path(const Json& v) { return v.is_string() && !text_of(v).empty(); }

// Checks of the manifest: each answers the broken key ("" when fine). `drop` collects optional
// keys whose pictures do not load (their painters then use the drawn forms). Key names are only
// built for the answer.
struct Validator {
  // A reference to the caller's manifest. The checks read it and note keys in drop; from_manifest
  // does the erasing afterwards, so nothing changes while it is being walked.
  Json& data;
  std::vector<std::string> drop;
  RootDir root{engine::asset_dir()};  // opened once per check
  bool png_loads(const std::string& path) const { return root.png_loads(path); }

  bool picture_ok(const Json& v) const { return is_path(v) && png_loads(text_of(v)); }
  std::string required_picture(const char* key) const {
    auto it = data.find(key);
    if (it == data.end() || !picture_ok(*it)) return key;
    return {};
  }
  // A wrong shape refuses the kit whether or not the key is required. A picture that does not load
  // refuses it for a required key and drops the whole key for an optional one: a switch without
  // its on picture loses the off picture too.
  std::string picture_object(const char* key, std::initializer_list<const char*> fields,
                             bool required) {
    auto it = data.find(key);
    if (it == data.end()) return required ? key : "";
    if (!it->is_object()) return key;
    for (const char* f : fields) {
      auto jt = it->find(f);
      if (jt == it->end() || !is_path(*jt)) return std::string(key) + "." + f;
      if (!png_loads(text_of(*jt))) {
        if (required) return std::string(key) + "." + f;
        drop.emplace_back(key);
        return {};
      }
    }
    return {};
  }
  std::string frames(const char* key, bool with_surface) {
    auto it = data.find(key);
    if (it == data.end()) return {};
    if (!it->is_object()) return key;
    auto fr = it->find("frames");
    if (fr == it->end() || !fr->is_array() || fr->empty())
      return std::string(key) + ".frames";
    // The whole list is checked for shape before a file is opened, so a malformed entry refuses
    // the kit even when an earlier picture is missing.
    for (const Json& p : *fr)
      if (!is_path(p)) return std::string(key) + ".frames";
    if (with_surface) {
      auto sf = it->find("surface");
      if (sf == it->end() || !sf->is_number()) return std::string(key) + ".surface";
    }
    for (const Json& p : *fr)
      if (!png_loads(text_of(p))) {
        // One missing frame drops the animation, and stopping here enters the key once.
        drop.emplace_back(key);
        break;
      }
    return {};
  }

  // Stops at the first broken key in a fixed order, so a manifest with several problems reports
  // one of them at a time.
  std::string run() {
    if (!data.is_object()) return "manifest";
    auto tops = data.find("tops");
    // One to three entries: entry i is the picture for a piece i + 1 slots wide, which is how
    // draw_blocks indexes them.
    if (tops == data.end() || !tops->is_array() || tops->empty() || tops->size() > 3)
      return "tops";
    for (size_t i = 0; i < tops->size(); ++i) {
      const Json& e = (*tops)[i];
      const auto key = [i](const char* field) { return "tops." + std::to_string(i) + field; };
      if (!e.is_object()) return key("");
      // Just the first entry needs a surface, because draw_blocks sets the height of all pieces by
      // it.
      if (i == 0) {
        auto sf = e.find("surface");
        if (sf == e.end() || !sf->is_number()) return key(".surface");
      }
      auto tex = e.find("tex");
      if (tex == e.end() || !picture_ok(*tex)) return key(".tex");
    }
    for (const char* key : {"bare", "coin", "seal", "finish"})
      if (auto bad = required_picture(key); !bad.empty()) return bad;
    if (auto bad = picture_object("checkpoint", {"idle", "active"}, true); !bad.empty()) return bad;
    if (auto bad = picture_object("bg", {"sky", "far", "mid", "fg"}, true); !bad.empty()) return bad;
    // The check above has proved that bg exists and is an object, so the result of find can be
    // dereferenced.
    const Json& bg = *data.find("bg");
    if (auto band = bg.find("fg_band"); band != bg.end() && !band->is_number()) return "bg.fg_band";
    if (auto bad = frames("surface", true); !bad.empty()) return bad;
    if (auto bad = frames("moving", true); !bad.empty()) return bad;
    if (auto bad = frames("hazard", false); !bad.empty()) return bad;
    if (auto bad = picture_object("crumble", {"normal", "warning", "debris"}, false); !bad.empty())
      return bad;
    if (auto bad = picture_object("switch", {"off", "on"}, false); !bad.empty()) return bad;
    for (const char* key : {"spikes", "hazard_warning"}) {
      auto it = data.find(key);
      if (it == data.end()) continue;
      if (!is_path(*it)) return key;
      if (!png_loads(text_of(*it))) drop.emplace_back(key);
    }
    if (auto fx = data.find("fx"); fx != data.end()) {
      if (!fx->is_array()) return "fx";
      // Effect pictures are checked for shape but not for loading. The drawing code tests the list
      // length and a null texture before using one.
      for (const Json& p : *fx)
        if (!is_path(p)) return "fx";
    }
    if (auto props = data.find("props"); props != data.end()) {
      if (!props->is_array()) return "props";
      for (size_t i = 0; i < props->size(); ++i) {
        const Json& p = (*props)[i];
        // Positions count from 0, so a third prop without a valid size is reported as
        // props.2.size.
        const auto key = [i](const char* field) { return "props." + std::to_string(i) + field; };
        if (!p.is_object()) return key(".name");
        auto name = p.find("name");
        if (name == p.end() || !name->is_string()) return key(".name");
        auto sz = p.find("size");
        if (sz == p.end() || !sz->is_array() || sz->size() != 2 || !(*sz)[0].is_number() ||
            !(*sz)[1].is_number())
          return key(".size");
        auto tex = p.find("tex");
        if (tex == p.end() || !tex->is_string()) return key(".tex");
      }
    }
    if (auto hd = data.find("props_hd"); hd != data.end()) {
      if (!hd->is_object()) return "props_hd";
      for (auto it = hd->begin(); it != hd->end(); ++it)
        if (!it->is_string()) return "props_hd." + it.key();
    }
    return {};
  }
};

}  // namespace

std::string WorldKit::path_for(int world) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "assets/worlds/world%02d/kit.json", std::clamp(world, 1, 30));
  return buf;
}

// The range has to be tested here because path_for clamps: world 31 would otherwise find the
// manifest of world 30.
bool WorldKit::enabled(int world) {
  if (world < 1 || world > 30) return false;
  return engine::is_file(engine::asset_path(path_for(world)));
}

// Tries the cheap answers first: the cached kit, then an earlier refusal. Just after those is the
// manifest read and checked. A world without a manifest file gives null and is not recorded as
// refused.
std::shared_ptr<const WorldKit> WorldKit::for_world(int world) {
  if (!enabled(world)) return nullptr;
  auto& cache = kit_cache();
  if (auto it = cache.find(world); it != cache.end()) return it->second;
  if (refused_worlds().contains(world)) return nullptr;
  auto text = engine::read_file(engine::asset_path(path_for(world)), 1 << 20);
  std::optional<Json> parsed = text ? engine::parse_json(*text) : std::nullopt;
  if (!parsed || !parsed->is_object()) return refuse(world, "manifest");
  std::string refused;
  auto kit = from_manifest(world, std::move(*parsed), &refused);
  if (!kit) return refuse(world, refused);
  // Emptying the map first keeps it to a single kit. Whoever still holds the previous kit keeps it
  // alive through the shared pointer.
  cache.clear();
  cache.emplace(world, kit);
  return kit;
}

// Takes the manifest by value because optional keys are cut from it before the kit takes it over.
// On refusal the broken key goes to refused, which may be null.
std::shared_ptr<const WorldKit> WorldKit::from_manifest(int world, Json data,
                                                        std::string* refused) {
  Validator v{data, {}};
  std::string bad = v.run();
  if (!bad.empty()) {
    if (refused) *refused = bad;
    return nullptr;
  }
  for (const std::string& key : v.drop) data.erase(key);
  return std::shared_ptr<const WorldKit>(new WorldKit(std::clamp(world, 1, 30), std::move(data)));
}

void WorldKit::clear_cache() {
  kit_cache().clear();
  refused_worlds().clear();
}

// Hashes two integers into a repeatable fraction from 0 up to 10006/10007, so below 1. The drawing
// code uses it instead of a random generator, which would make the pieces flicker from frame to
// frame.
double WorldKit::_h(int64_t a, int64_t b) {
  uint64_t x = static_cast<uint64_t>(a) * 73856093ull ^ static_cast<uint64_t>(b) * 19349663ull;
  // The shift is done on the signed value and so copies the sign bit downwards. A plain unsigned
  // shift would give other fractions and change the look of platforms.
  const uint64_t shifted = static_cast<uint64_t>(static_cast<int64_t>(x) >> 13);
  x = (x ^ shifted) * 1274126177ull;
  int64_t m = static_cast<int64_t>(x) % 10007;
  // The remainder of a negative value is negative, so one modulus is added to bring it back into
  // range.
  if (m < 0) m += 10007;
  return static_cast<double>(m) / 10007.0;
}

TexPtr WorldKit::tx(const std::string& path) const {
  if (path.empty()) return nullptr;
  if (auto it = _pictures.find(path); it != _pictures.end()) return it->second;
  TexPtr tex;
  if (auto img = engine::load_png(engine::asset_path(path)); img && !engine::image_empty(*img))
    tex = engine::Texture::from_image(std::move(*img));
  // A failed load is stored as null as well, so a bad file is tried once per kit and not on each
  // draw.
  _pictures.emplace(path, tex);
  return tex;
}

// Expects a path inside the world's folder without the extension: for world 7, the name a/b
// becomes assets/worlds/world07/a/b.png.
TexPtr WorldKit::t(const std::string& rel) const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "assets/worlds/world%02d/", _world);
  return tx(std::string(buf) + rel + ".png");
}

TexPtr WorldKit::frame(const std::vector<std::string>& list, double time, double fps) const {
  if (list.empty()) return nullptr;
  const auto n = static_cast<int64_t>(list.size());
  // Floor and the correction below keep the cycle even for negative time: at 8 frames a second
  // with 4 pictures, 1.3 s gives step 10 and picture 2, while -0.3 s gives step -3 and picture 1.
  int64_t i = static_cast<int64_t>(std::floor(time * fps)) % n;
  if (i < 0) i += n;
  return tx(list[static_cast<size_t>(i)]);
}

std::vector<std::string> WorldKit::paths(const Json& v) {
  // Accepts an object holding a frames list as well as a bare list such as fx. Anything that is
  // not a list gives an empty result.
  const Json& list = v.is_object() && v.contains("frames") ? v["frames"] : v;
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const Json& p : list)
    if (p.is_string()) out.push_back(p.get<std::string>());
  return out;
}

// --- platforms ---

void WorldKit::strip(DrawList& dl, const TexPtr& tex, double left, double width, double y,
                     double h, double cap, const Color& tint) {
  if (!tex || tex->height() <= 0) return;
  const double pw = tex->width(), ph = tex->height();
  // The picture is scaled by height alone. Its two ends keep their proportions and the part
  // between them repeats, so long platforms are not stretched. Example: a 400 by 100 picture drawn
  // 50 high with cap 40 has k 0.5, ends 20 wide and a middle piece 160 wide.
  const double k = h / ph;
  // The caps may not take more than half the picture each, or their source areas would overlap.
  cap = std::min(cap, pw / 2);
  const double cw = cap * k;
  // Too narrow for two full ends plus a middle, so each end is squeezed into half the width.
  if (width <= 2 * cw + 2) {
    const double half = width / 2;
    dl.add_texture_rect_region(tex, Rect2(left, y, half + 0.5, h), Rect2(0, 0, cap, ph), tint);
    dl.add_texture_rect_region(tex, Rect2(left + half, y, half, h), Rect2(pw - cap, 0, cap, ph),
                               tint);
    return;
  }
  dl.add_texture_rect_region(tex, Rect2(left, y, cw + 0.5, h), Rect2(0, 0, cap, ph), tint);
  dl.add_texture_rect_region(tex, Rect2(left + width - cw - 0.5, y, cw + 0.5, h),
                             Rect2(pw - cap, 0, cap, ph), tint);
  const double mid_px = pw - 2 * cap;
  // A middle of zero width would leave mid_w at 0, and the loop below would not advance.
  if (mid_px <= 0) return;
  const double mid_w = mid_px * k;
  double x = left + cw;
  const double end = left + width - cw;
  // Leftovers under a quarter unit are ignored, which also absorbs rounding. With the numbers
  // above and a width of 300, the middle runs from 20 to 280 as one piece of 160 and one of 100.
  while (end - x >= 0.25) {
    const double w = std::min(mid_w, end - x);
    // The last piece is cut, not squashed, by taking w / k source pixels: 100 units use 200 of the
    // 320. Widening each piece by 0.3 on both sides hides hairline seams.
    dl.add_texture_rect_region(tex, Rect2(x - 0.3, y, w + 0.6, h), Rect2(cap, 0, w / k, ph), tint);
    x += w;
  }
}

// Fills the span with the pictures of tops, scaled to the height of the first. Returns that
// height, or 0 when the first picture is missing and nothing was drawn.
double WorldKit::draw_blocks(DrawList& dl, const KitTile& tile, const Color& tint) const {
  const Json& tops = _data["tops"];
  const TexPtr first = tx(tops[0]["tex"].get<std::string>());
  if (!first) return 0;
  const double top = -engine::to_num(tops[0]["surface"]) * K;
  const double h = first->height() * K;
  const double left = -tile.span / 2;
  // A span this short takes the single-slot picture fitted to its width in two halves, the left
  // one half a unit wider to cover the joint.
  if (tile.span < 1.25 * UNIT) {
    const double pw = first->width(), ph = first->height(), half = tile.span / 2;
    dl.add_texture_rect_region(first, Rect2(left, top, half + 0.5, h), Rect2(0, 0, pw / 2, ph),
                               tint);
    dl.add_texture_rect_region(first, Rect2(0, top, half, h), Rect2(pw / 2, 0, pw / 2, ph), tint);
    return h;
  }
  // Slots are stretched a little so that a whole number fits: a span of 3.4 UNIT gives 3 slots of
  // about 1.13 UNIT each.
  const int n = std::max(1, static_cast<int>(round_half_away(tile.span / UNIT)));
  const double uw = tile.span / n;
  const int count = static_cast<int>(tops.size());
  for (int i = 0; i < n;) {
    // Multiplying the order by 31 keeps platforms with neighbouring numbers from running through
    // the same values until a platform has more than 31 slots.
    const double r = _h(static_cast<int64_t>(tile.order) * 31 + i, 7);
    const int left_slots = n - i;
    int pick = 1;
    // Prefers wide pieces but takes one just when enough slots and pictures remain, so the row
    // ends exactly at the span. With 4 slots and three pictures, r 0.3 gives a piece of 3, and the
    // last slot then has to be a piece of 1.
    if (left_slots >= 3 && r < 0.45 && count >= 3)
      pick = 3;
    else if (left_slots >= 2 && r < 0.8 && count >= 2)
      pick = 2;
    const TexPtr tex = tx(tops[pick - 1]["tex"].get<std::string>());
    if (tex)
      dl.add_texture_rect(tex, Rect2(left + i * uw - 0.6, top, pick * uw + 1.2, h), false, tint);
    i += pick;
  }
  return h;
}

// Draws what hangs below a platform: a row of darkened rock tiles, a shade growing over them, and
// a tapering shape that fades out. Shade and taper are drawn even when the bare picture is
// missing.
void WorldKit::draw_underside(DrawList& dl, double span, int order, double alpha,
                              double top) const {
  const TexPtr bare = tx(_data["bare"].get<std::string>());
  const double left = -span / 2;
  // The underside is narrower than the top: 10 units on each side for a span of 100, and no more
  // than 14 for wide platforms.
  const double inset = std::min(14.0, 0.1 * span);
  // The hash gives each order number its own depth, from 34 to just under 46 units.
  const double depth = 34 + 12 * _h(order, 3);
  const double bh = 0.62 * UNIT;
  const int m = std::max(1, static_cast<int>(round_half_away((span - 2 * inset) / UNIT)));
  const double tw = (span - 2 * inset) / m;
  if (bare)
    for (int i = 0; i < m; ++i)
      dl.add_texture_rect(bare, Rect2(left + inset + i * tw - 0.5, top, tw + 1, bh), false,
                          Color(0.5, 0.55, 0.78, alpha));
  const double a = left + inset, b = -a;
  // The shade starts transparent at 40 percent of the tile height and reaches 0.85 of alpha at the
  // bottom. The taper below starts with that same value, so no edge shows between the two.
  const Vec2 shade[4] = {{a, top + 0.4 * bh}, {b, top + 0.4 * bh}, {b, top + bh}, {a, top + bh}};
  const Color sc[4] = {at_alpha(ROCK, 0), at_alpha(ROCK, 0), at_alpha(ROCK, 0.85 * alpha),
                       at_alpha(ROCK, 0.85 * alpha)};
  dl.add_polygon(shade, sc);
  // Moves the tip sideways by up to a tenth of the span. For a span of 200 the tip is 44 wide,
  // with its middle point anywhere from -20 to 20.
  const double mid = (_h(order, 5) - 0.5) * 0.2 * span;
  const Vec2 rock[4] = {{a, top + bh},
                        {b, top + bh},
                        {mid + 0.12 * span, top + bh + depth},
                        {mid - 0.1 * span, top + bh + 0.8 * depth}};
  const Color rc[4] = {at_alpha(ROCK, 0.85 * alpha), at_alpha(ROCK, 0.85 * alpha),
                       at_alpha(ROCK, 0), at_alpha(ROCK, 0)};
  dl.add_polygon(rock, rc);
}

// Draws either the animated surface strip or the block row. The strip needs a named kind, a
// surface key and a kind outside OVERLAY_KINDS; all other platforms get blocks.
void WorldKit::draw_body(DrawList& dl, const KitTile& tile, const Color& tint) const {
  const bool overlay = std::find(OVERLAY_KINDS.begin(), OVERLAY_KINDS.end(), tile.kind) !=
                       OVERLAY_KINDS.end();
  // A see-through tint, such as the one for a platform that is gone, gets no underside.
  const bool opaque = tint.a >= 1.0;
  if (!tile.kind.empty() && has("surface") && !overlay) {
    const Json& s = _data["surface"];
    const TexPtr pic = frame(paths(s), tile.t);
    if (!pic) return;
    const double th = pic->height() * K;
    const double sy = -engine::to_num(s["surface"]) * K;
    // Drawn before the strip and started 6 units above its lower edge, so that the strip covers
    // the joint.
    if (opaque) draw_underside(dl, tile.span, tile.order, 0.85, sy + th - 6);
    // Shaking grows with the crumble ratio: at 0.5 the strip moves 0.8 units to either side. The
    // underside stays still.
    const double shake =
        tile.crumble_ratio > 0 ? std::sin(70 * tile.t) * 1.6 * tile.crumble_ratio : 0.0;
    strip(dl, pic, -tile.span / 2 + shake, tile.span, sy, th, std::min(40.0, 0.3 * pic->width()),
          tint);
    return;
  }
  draw_blocks(dl, tile, tint);
  if (opaque) {
    const TexPtr first = tx(_data["tops"][0]["tex"].get<std::string>());
    const double fh = first ? first->height() * K : UNIT;
    // Here the underside comes after the blocks and starts 22 units short of the block height, so
    // it paints over their lower part.
    draw_underside(dl, tile.span, tile.order, 1.0, fh - 22);
  }
}

// Hangs up to five vines in equal slots. All choices hang on the order number and the slot, so the
// vines stay the same from frame to frame.
void WorldKit::draw_vines(DrawList& dl, const KitTile& tile) const {
  const double left = -tile.span / 2;
  // One vine slot per 70 units: a span of 250 gives 3 slots, a span under 70 still gets 1.
  const int count = std::clamp(static_cast<int>(tile.span / 70), 1, 5);
  const double y = UNIT - 30;
  for (int i = 0; i < count; ++i) {
    const double r = _h(static_cast<int64_t>(tile.order) * 17 + i, 11);
    // Slots with a low value stay empty, which breaks up the row. It also means that drawn vines
    // are at least 29.9 units long.
    if (r < 0.35) continue;
    // The vine stands between 30 and 70 percent of its slot, so neighbours cannot meet: slot 1 of
    // 3 with a hash of 0.5 lands at the centre of the platform.
    const double x = left + tile.span * (i + 0.3 + 0.4 * _h(tile.order, i)) / count;
    const double len = 18 + 34 * r;
    Vec2 pts[6];
    for (int s = 0; s < 6; ++s) {
      const double u = s / 5.0;
      // The sine bends the vine along its length, and r shifts the bend so that vines differ.
      pts[s] = Vec2(x + 3 * std::sin(3 * u + 6 * r), y + u * len);
    }
    dl.add_polyline(pts, MOSS_DARK, 2.2, true);
    const int leaves[3] = {1, 3, 4};
    const double dx[3] = {2.5, -2.5, 2.5};
    for (int k = 0; k < 3; ++k)
      dl.add_circle(pts[leaves[k]] + Vec2(dx[k], 0), 2.4, MOSS, true, 1.0, true);
  }
}

void WorldKit::draw_moving(DrawList& dl, const KitTile& tile) const {
  const Json& m = _data["moving"];
  const TexPtr pic = frame(paths(m), tile.t);
  if (!pic) return;
  const double y = -engine::to_num(m["surface"]) * K;
  const double h = pic->height() * K;
  // Adding the order shifts the phase, so platforms next to each other do not pulse in step.
  const double pulse = 0.5 + 0.5 * std::sin(3.2 * tile.t + tile.order);
  for (int k = 0; k < 3; ++k)
    dl.add_circle(Vec2(0, h + 6), tile.span * (0.22 + 0.08 * k),
                  at_alpha(GLOW_CYAN, (0.06 - 0.015 * k) * (0.6 + 0.6 * pulse)));
  const double left = -tile.span / 2;
  strip(dl, pic, left, tile.span, y, h, std::min(44.0, 0.25 * pic->width()));
  // The light spot runs at 90 units a second and starts again at the left, so a span of 180 takes
  // 2 seconds. The span test keeps fmod from dividing by zero.
  if (_world == 1 && tile.span > 0)
    dl.add_circle(Vec2(left + std::fmod(90 * tile.t, tile.span), h / 2 - 4), 4,
                  at_alpha(GLOW_CYAN, 0.55), true, 1.0, true);
}

// Covers the whole life of the platform: shaking while it holds, falling debris just after it
// breaks, then a ghost that grows stronger until it returns. The caller must have made sure that
// the crumble key exists.
void WorldKit::draw_crumble(DrawList& dl, const KitTile& tile) const {
  const Json& c = _data["crumble"];
  const TexPtr normal = tx(engine::str_of(c, "normal"));
  const double left = -tile.span / 2;
  const int n = std::max(1, static_cast<int>(round_half_away(tile.span / (192 * K))));
  const double uw = tile.span / n;
  const double y = -11 * K, h = 104 * K;
  const double ratio = std::clamp(tile.crumble_ratio, 0.0, 1.0);
  // As the ratio rises, the shaking grows and the underside fades to 0.4. The warning picture
  // takes over above 0.35, and dust appears above 0.2.
  if (!tile.gone) {
    const double shake = std::sin(70 * tile.t) * 1.6 * ratio;
    draw_underside(dl, tile.span, tile.order, 1 - 0.6 * ratio, UNIT - 22);
    const TexPtr pic = ratio > 0.35 ? tx(engine::str_of(c, "warning")) : normal;
    for (int i = 0; i < n; ++i)
      if (pic) dl.add_texture_rect(pic, Rect2(left + i * uw + shake - 0.5, y, uw + 1, h));
    if (ratio > 0.2)
      for (int d = 0; d < 5; ++d) {
        const double r = _h(static_cast<int64_t>(tile.order) * 5 + d, 9);
        // Each grain falls 50 units and starts over, at its own speed between 40 and 70. It fades
        // on the way, so the jump back to the top is not seen.
        const double fy = std::fmod(tile.t * (40 + 30 * r) + 60 * r, 50.0);
        dl.add_circle(Vec2(left + tile.span * r, h - 6 + fy), 1.6,
                      Color(0.75, 0.8, 1.0, 0.7 * (1 - fy / 50) * ratio));
      }
    return;
  }
  const double gt = tile.gone_clock;
  // Debris lives for 0.9 seconds. At 0.5 seconds a piece has fallen between 90 and 135 units and
  // its alpha is about 0.44.
  if (gt < 0.9) {
    const TexPtr debris = tx(engine::str_of(c, "debris"));
    const engine::Transform2D saved = dl.transform();
    for (int i = 0; i < n && debris; ++i) {
      const Vec2 centre(left + (i + 0.5) * uw, 0.4 * h + 450 * gt * gt * (0.8 + 0.4 * _h(i, tile.order)));
      // Swapping the two hash arguments gives the spin a value of its own, apart from the falling
      // speed.
      const double rot = (_h(tile.order, i) - 0.5) * 2.4 * gt;
      // Built on the saved transform each time, so that one piece's rotation does not carry over
      // to the next. The original is put back after the loop.
      dl.set_transform(saved * engine::Transform2D::from_parts(centre, rot));
      dl.add_texture_rect(debris, Rect2(-uw / 2, -h / 2, uw, h), false,
                          Color(1, 1, 1, 1 - gt / 0.9));
    }
    dl.set_transform(saved);
  }
  double back = 0;
  // Restore counts down: with 1 second left of 4, back is 0.75 and the ghost's alpha is about
  // 0.28. The floor of 0.01 avoids dividing by a zero delay.
  if (tile.restore > 0)
    back = std::clamp(1 - tile.restore / std::max(0.01, tile.restore_delay), 0.0, 1.0);
  for (int i = 0; i < n && normal; ++i)
    dl.add_texture_rect(normal, Rect2(left + i * uw - 0.5, y, uw + 1, h), false,
                        Color(0.75, 0.8, 1.0, 0.12 + 0.28 * back * back));
  // In the last quarter of the wait a spark travels along the remaining part of the top edge and
  // reaches the right end as the wait ends.
  if (back > 0.75)
    dl.add_circle(Vec2(left + tile.span * back, 2), 5, at_alpha(GLOW_CYAN, 0.6), true, 1.0, true);
}

int WorldKit::draw_platform(engine::CanvasItem& canvas, const KitTile& tile) const {
  return draw_platform(canvas.canvas(), tile);
}

// The order of the cases decides the look. Crumbling comes first because it draws its own gone
// state; gone comes before moving, so a moving platform that is gone shows as a ghost.
int WorldKit::draw_platform(DrawList& dl, const KitTile& tile) const {
  if ((tile.kind == "crumble" || tile.kind == "sink") && has("crumble")) {
    draw_crumble(dl, tile);
    return 1;
  }
  if (tile.gone) {
    // The low alpha also keeps draw_body from adding the underside.
    draw_body(dl, tile, Color(0.8, 0.85, 1.0, 0.22));
    return 1;
  }
  if (tile.kind.empty() && tile.motion > 0 && has("moving")) {
    draw_moving(dl, tile);
    return 1;
  }
  draw_body(dl, tile, Color(1, 1, 1, 1));
  if (tile.kind.empty()) {
    if (std::find(VINE_WORLDS.begin(), VINE_WORLDS.end(), _world) != VINE_WORLDS.end())
      draw_vines(dl, tile);
    return 1;
  }
  const bool overlay = std::find(OVERLAY_KINDS.begin(), OVERLAY_KINDS.end(), tile.kind) !=
                       OVERLAY_KINDS.end();
  // Answers 2 when a named kind was drawn with plain blocks, because it is an overlay kind or the
  // kit has no surface, and 1 when the kit's own picture for it was used.
  return (overlay || !has("surface")) ? 2 : 1;
}

// --- coins, seals, checkpoints, finish, hazards ---

namespace {

// The ring on the ground, squashed vertically.
void ground_ring(DrawList& dl, const Color& c) {
  const engine::Transform2D saved = dl.transform();
  dl.set_transform(saved * engine::Transform2D::from_parts(Vec2(0, -1), 0, Vec2(1, 0.3)));
  dl.add_arc(Vec2(), 20, 0, 2 * PI, 28, c, 2.5, true);
  dl.set_transform(saved);
}

// A picture centred at `c`, `w` wide and `w × asp` high, turned by `rot`.
void centred(DrawList& dl, const TexPtr& tex, Vec2 c, double w, double rot = 0,
             const Color& tint = Color(1, 1, 1, 1)) {
  if (!tex) return;
  const double asp = tex->height() / std::max(1.0, static_cast<double>(tex->width()));
  const double h = w * asp;
  // Unrotated pictures skip the change of transform, which is the common path for most patterns.
  if (rot == 0) {
    dl.add_texture_rect(tex, Rect2(c.x - w / 2, c.y - h / 2, w, h), false, tint);
    return;
  }
  const engine::Transform2D saved = dl.transform();
  dl.set_transform(saved * engine::Transform2D::from_parts(c, rot));
  dl.add_texture_rect(tex, Rect2(-w / 2, -h / 2, w, h), false, tint);
  dl.set_transform(saved);
}

}  // namespace

// Draws a hazard around its own origin by pattern name. Each false answer comes before the first
// draw call, so a caller that gets one finds nothing drawn.
bool WorldKit::draw_hazard(DrawList& dl, const KitHazard& hz) const {
  const std::string& p = hz.current_pattern;
  if (p == "spike") {
    // Spikes have a key of their own and work without the hazard frames.
    const TexPtr sheet = has("spikes") ? tx(_data["spikes"].get<std::string>()) : nullptr;
    if (!sheet) return false;
    dl.add_texture_rect_region(sheet, Rect2(-24, -24, 48, 24), Rect2(0, 0, 144, 72));
    return true;
  }
  if (!has("hazard")) return false;
  const TexPtr pic = frame(paths(_data["hazard"]), hz.tick);
  if (!pic) return false;
  const double asp = pic->height() / std::max(1.0, static_cast<double>(pic->width()));
  if (p == "wind" || p == "slow") {
    dl.add_texture_rect(pic, Rect2(-34, -64, 68, 68), false, Color(1, 1, 1, hz.active ? 0.75 : 0.35));
    return true;
  }
  if (p == "roll" || p == "cart" || p == "fly" || p == "meteor") {
    const double s = 2 * hz.radius + 20;
    // Distance over radius is the angle of rolling without slipping: at x 30 with radius 15 the
    // picture has turned 2 radians. The floor of 1 guards against a zero radius.
    const double rot = p == "roll" ? hz.tip.x / std::max(1.0, hz.radius) : 0.0;
    centred(dl, pic, hz.tip, s, rot);
    return true;
  }
  if (p == "pendulum" || p == "blade" || p == "hammer") {
    // The arm runs from a fixed pivot 70 units up to the moving tip. The picture is drawn last so
    // that it covers the end of the arm.
    dl.add_line(Vec2(0, -70), hz.tip, ROCK, 3, true);
    dl.add_circle(Vec2(0, -70), 5, WARM, true, 1.0, true);
    centred(dl, pic, hz.tip, 2 * hz.radius + 22);
    return true;
  }
  // The remaining patterns share this ground ring and show one of three states. Active wins over
  // warning when both are set, and otherwise a small dot marks the resting place.
  ground_ring(dl, at_alpha(GLOW_MOON, hz.warning ? 0.8 : 0.35));
  if (hz.active) {
    const double s = 2 * hz.radius + 22;
    if (p == "jet" || p == "beam") dl.add_line(Vec2(0, -2), hz.tip, Color(1, 1, 1, 0.35), 10);
    dl.add_circle(hz.tip, hz.radius + 12, at_alpha(_world == 1 ? GLOW_MOON : WARM, 0.16));
    dl.add_texture_rect(pic, Rect2(hz.tip.x - s / 2, hz.tip.y - 4 - s * asp / 2, s, s * asp));
    (void)asp;
  } else if (hz.warning) {
    // Runs between 0 and 1 almost three times a second and drives the blinking of the warning.
    const double w = 0.5 + 0.5 * std::sin(18 * hz.tick);
    const TexPtr sign = has("hazard_warning") ? tx(_data["hazard_warning"].get<std::string>())
                                              : nullptr;
    if (sign) {
      dl.add_texture_rect(sign, Rect2(-15, -58, 30, 30), false, Color(1, 1, 1, 0.6 + 0.4 * w));
    } else {
      // Without a warning picture the hazard itself is shown faintly at its tip, with a drawn mark
      // above the ground point.
      dl.add_texture_rect(pic, Rect2(hz.tip.x - 16, hz.tip.y - 20, 32, 32), false,
                          Color(1, 1, 1, 0.25 + 0.2 * w));
      dl.add_circle(Vec2(0, -44), 6 + 2 * w, at_alpha(WARM, 0.85), true, 1.0, true);
      dl.add_rect(Rect2(-1.5, -49, 3, 6), ROCK);
    }
  } else {
    dl.add_circle(Vec2(0, -8 + 2 * std::sin(2 * hz.tick)), 3, at_alpha(GLOW_MOON, 0.35), true,
                  1.0, true);
  }
  return true;
}

void WorldKit::draw_coin(DrawList& dl, double time, int index) const {
  const Vec2 p(0, 4 * std::sin(3 * time));
  dl.add_circle(p, 17, at_alpha(WARM, 0.12), true, 1.0, true);
  // Narrowing the picture by a cosine makes the coin seem to turn. The floor of 0.25 keeps it at
  // least 6 of its 24 units wide, and the index puts neighbouring coins out of step.
  const double sq = std::max(0.25, std::abs(std::cos(2.2 * time + 0.4 * index)));
  if (const TexPtr coin = tx(engine::str_of(_data, "coin")))
    dl.add_texture_rect(coin, Rect2(p.x - 12 * sq, p.y - 12, 24 * sq, 24));
  // One cycle takes about 1.4 seconds, and the twinkle shows for its first 12 percent, rising and
  // fading along half a sine wave.
  const double g = std::fmod(0.7 * time + 0.37 * index, 1.0);
  const auto fx = paths(_data.value("fx", Json::array()));
  // A negative clock makes fmod negative, which the lower bound rejects. The second effect picture
  // is used, hence the need for two entries.
  if (g >= 0 && g < 0.12 && fx.size() >= 2)
    if (const TexPtr tw = tx(fx[1]))
      dl.add_texture_rect(tw, Rect2(p.x - 2, p.y - 18, 16, 16), false,
                          Color(1, 1, 1, std::sin(PI * g / 0.12)));
}

// Draws two forms: a pad that sinks as charge grows, or a floating seal for any other mode. In
// both, on switches to the bright look.
void WorldKit::draw_seal(DrawList& dl, Vec2 point, std::string_view mode, bool on, double charge,
                         double clock, int index) const {
  const TexPtr seal = tx(engine::str_of(_data, "seal"));
  if (mode == "pad") {
    if (has("switch")) {
      const TexPtr off = tx(engine::str_of(_data["switch"], "off"));
      const TexPtr onp = tx(engine::str_of(_data["switch"], "on"));
      if (off) {
        const double ah = 64.0 * off->height() / std::max(1, off->width());
        // The lower edge rests 3 units below the point and sinks by up to 3 more as charge goes
        // from 0 to 1.
        const Rect2 r(point.x - 32, point.y + 3 - ah + 3 * charge, 64, ah);
        dl.add_texture_rect(off, r);
        // The on picture is laid over the off picture and fades in: a charge of 0.5 shows it at
        // half strength, and on shows it in full.
        if (onp && (on || charge > 0))
          dl.add_texture_rect(onp, r, false, Color(1, 1, 1, on ? 1.0 : charge));
      }
    } else {
      dl.add_rect(Rect2(point.x - 30, point.y - 8, 60, 9), ROCK);
      // Without switch pictures a bar shows the charge. It keeps a tenth of its 52 units at zero
      // charge so that it stays visible.
      dl.add_rect(Rect2(point.x - 26, point.y - 12 + 3 * charge, 52 * (on ? 1.0 : std::max(0.1, charge)), 6),
                  on ? GLOW_CYAN : WARM);
      if (seal)
        dl.add_texture_rect(seal, Rect2(point.x - 12, point.y - 40, 24, 24), false,
                            Color(1, 1, 1, on ? 1.0 : 0.6));
    }
    if (on) {
      dl.add_circle(point + Vec2(0, -20), 26, at_alpha(GLOW_CYAN, 0.14 + 0.06 * std::sin(4 * clock)),
                    true, 1.0, true);
    } else {
      const double ay = point.y - 56 + 4 * std::sin(4 * clock);
      const Vec2 chev[3] = {{point.x - 7, ay}, {point.x, ay + 8}, {point.x + 7, ay}};
      dl.add_polyline(chev, WARM, 3, true);
    }
    return;
  }
  const Vec2 p = point + Vec2(0, 3 * std::sin(2 * clock + index));
  dl.add_circle(p, 22, at_alpha(GLOW_CYAN, on ? 0.22 : 0.1), true, 1.0, true);
  if (seal) {
    const double sh = 30.0 * seal->height() / std::max(1, seal->width());
    dl.add_texture_rect(seal, Rect2(p.x - 15, p.y - sh / 2, 30, sh), false,
                        on ? Color(1, 1, 1, 1) : Color(0.7, 0.75, 0.95, 0.9));
  }
  if (on)
    for (int k = 0; k < 4; ++k) {
      // Four dots sit a quarter turn apart and circle the seal at 20 units.
      const double a = 1.5 * clock + k * PI / 2;
      dl.add_circle(p + Vec2(std::cos(a), std::sin(a)) * 20, 2, at_alpha(GLOW_CYAN, 0.8), true,
                    1.0, true);
    }
}

// Layers go from back to front: glow and motes, the ground shadow, then the picture. If the
// picture is missing, the glow and the shadow still mark the place.
void WorldKit::draw_checkpoint(DrawList& dl, Vec2 point, bool used, double time,
                               bool motion) const {
  const Json& cp = _data["checkpoint"];
  const std::string idle = engine::str_of(cp, "idle"), active = engine::str_of(cp, "active");
  // A kit may name one picture for both states. The unused state is then told apart by a darker
  // tint.
  const bool one_picture = idle == active;
  const TexPtr pic = tx(used ? active : idle);
  const double pulse = motion ? 0.5 + 0.5 * std::sin(4 * time) : 0.5;
  if (used) {
    dl.add_circle(point - Vec2(0, 50), 34 + 6 * pulse, at_alpha(GLOW_MOON, 0.12 + 0.06 * pulse),
                  true, 1.0, true);
    const auto fx = paths(_data.value("fx", Json::array()));
    if (fx.size() >= 3)
      if (const TexPtr mote = tx(fx[2]))
        for (int k = 0; k < 3; ++k) {
          // The three motes are a third of a cycle apart. Each rises 60 units and is fully faded
          // when it starts again.
          const double u = std::fmod(0.6 * time + k / 3.0, 1.0);
          dl.add_texture_rect(mote, Rect2(point.x - 26 + 18 * k, point.y - 30 - 60 * u, 12, 12),
                              false, Color(1, 1, 1, 1 - u));
        }
  } else {
    dl.add_circle(point - Vec2(0, 44), 28 + 6 * pulse, at_alpha(WARM, 0.08 + 0.06 * pulse), true,
                  1.0, true);
  }
  const engine::Transform2D saved = dl.transform();
  // The vertical factor of 0.3 turns the circle into a flat shadow 44 wide and about 13 high.
  dl.set_transform(saved * engine::Transform2D::from_parts(point + Vec2(0, -2), 0, Vec2(1, 0.3)));
  dl.add_circle(Vec2(), 22, at_alpha(ROCK, 0.35), true, 1.0, true);
  dl.set_transform(saved);
  if (!pic) return;
  const double h = 86, w = 86.0 * pic->width() / std::max(1, pic->height());
  const double rot = motion ? 0.03 * std::sin(2.2 * time) : 0.0;
  // The origin moves to the point on the ground, so the picture sways about its foot and not about
  // its middle.
  dl.set_transform(saved * engine::Transform2D::from_parts(point, rot));
  dl.add_texture_rect(pic, Rect2(-w / 2, -2 - h, w, h), false,
                      one_picture && !used ? Color(0.62, 0.65, 0.78, 1) : Color(1, 1, 1, 1));
  dl.set_transform(saved);
}

// Fits a picture into 138 by 160 and keeps its shape: 200 by 100 becomes 138 by 69, while 100 by
// 200 would be 276 high and is reduced to 80 by 160.
Vec2 WorldKit::finish_size(Vec2 px) {
  double w = 138, h = 138 * px.y / std::max(1.0, px.x);
  if (h > 160) {
    h = 160;
    w = 160 * px.x / std::max(1.0, px.y);
  }
  return Vec2(w, h);
}

// An open finish gets glow, circling lights and a rising mote; a closed one is tinted dark with a
// slab over it. Nothing at all is drawn when the picture is missing.
void WorldKit::draw_finish(DrawList& dl, Vec2 point, bool open, double time, bool motion) const {
  const TexPtr pic = tx(engine::str_of(_data, "finish"));
  if (!pic) return;
  const Vec2 size = finish_size(pic->size());
  const Vec2 c = point + Vec2(0, -0.46 * size.y);
  const double pulse = motion ? 0.5 + 0.5 * std::sin(3 * time) : 0.6;
  if (open)
    for (int r = 0; r < 4; ++r)
      dl.add_circle(c + Vec2(0, 8), 40 + 16 * r + 8 * pulse, at_alpha(GLOW_MOON, 0.07), true, 1.0,
                    true);
  dl.add_texture_rect(pic, Rect2(point.x - size.x / 2, point.y + 6 - size.y, size.x, size.y),
                      false, open ? Color(1, 1, 1, 1) : Color(0.62, 0.62, 0.8, 1));
  if (open) {
    for (int k = 0; k < 8; ++k) {
      const double a = 1.4 * time + k * PI / 4;
      // The radius swings between 10 and 26, and the vertical stretch of 1.4 below makes the path
      // of the lights an upright oval.
      const double rr = 18 + 8 * std::sin(2 * time + k);
      dl.add_circle(c + Vec2(0, 10) + Vec2(std::cos(a) * rr, std::sin(a) * 1.4 * rr), 2.2,
                    Color(1, 1, 1, 0.75), true, 1.0, true);
    }
    const auto fx = paths(_data.value("fx", Json::array()));
    if (fx.size() >= 4)
      if (const TexPtr mote = tx(fx[3])) {
        const double u = std::fmod(0.8 * time, 1.0);
        dl.add_texture_rect(mote, Rect2(c.x - 10, c.y - 40 - 30 * u, 20, 20), false,
                            Color(1, 1, 1, 1 - u));
      }
  } else {
    dl.add_rect(Rect2(c.x - 26, c.y - 20, 52, 60), at_alpha(ROCK, 0.45));
  }
}

}  // namespace tumblo
