#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "engine/io/files.hpp"
#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "tests/tools/hero_mesh_gen/preview.hpp"
#include "tests/tools/hero_mesh_gen/test_files.hpp"
#include "tools/hero_mesh_gen/mesh_kit.hpp"

namespace hero_test {
namespace {

const std::string OUT_DIR = std::string(TUMBLO_TEST_OUTPUT_DIR) + "/hero_mesh_gen";

// Stand-ins for what the model adds on a baked head: primitive eyes, brows and mouth.
DecodedPart stand_in_face(const DecodedFile& f, bool atlas) {
  using namespace hero_gen;
  const engine::Json a = engine::obj_of(f.doc, "anchors");
  PartMesh m;
  double ez = engine::num_of(a, "eye_z", 0.443) + 0.005;
  // Without atlas eyes, each eye is three nested ellipsoids. Their front points lie at ez + 0.056,
  // ez + 0.060 and ez + 0.064, so each smaller one shows through the one before it.
  if (!atlas) {
    for (int s : {-1, 1}) {
      m.append(
          ellipsoid({s * 0.27, 0.03, ez}, {0.18, 0.21, 0.056}, 12, 16, solid(fixed("2a1b18"))));
      m.append(ellipsoid({s * 0.27, -0.02, ez + 0.02}, {0.12, 0.13, 0.04}, 10, 14,
                         solid(fixed("a5662a"))));
      // The -0.055 is not multiplied by s, so the highlight sits on the same side of both eyes, as
      // from one light.
      m.append(ellipsoid({s * 0.27 - 0.055, 0.09, ez + 0.05}, {0.048, 0.053, 0.014}, 8, 10,
                         solid(fixed("ffffff"))));
      m.append(ellipsoid({s * 0.28, 0.31, engine::num_of(a, "brow_z") - 0.004}, {0.1, 0.025, 0.016},
                         8, 10, solid(fixed("5a3a2a"))));
    }
  } else {
    // The anchor array holds x, y, z, width, height and a hex colour; the sizes are halved because
    // the ellipsoid takes radii.
    engine::Json b = a["cp21c_r1_brow"];
    for (int s : {-1, 1}) {
      m.append(ellipsoid({s * b[0].get<double>(), b[1].get<double>(), b[2].get<double>()},
                         {b[3].get<double>() / 2, b[4].get<double>() / 2, 0.017}, 8, 12,
                         solid(fixed(b[5].get<std::string>().c_str()))));
    }
  }
  if (!f.find("face_smile")) {
    double mz = engine::num_of(a, "mouth_z", 0.5) - 0.012;
    m.append(ellipsoid({0, -0.34, mz}, {0.096, 0.05, 0.016}, 8, 14, solid(fixed("5a2430"))));
    m.append(ellipsoid({0, -0.355, mz + 0.01}, {0.05, 0.02, 0.012}, 6, 10, solid(fixed("ff7a8a"))));
  }
  DecodedPart p;
  p.name = "hd_stand_in_face";
  p.positions = m.positions;
  p.normals = m.normals;
  // The fourth channel is the fur weight that tint() reads; 0 keeps the face colours unchanged
  // when the coat is recoloured.
  for (const Paint& q : m.paints)
    p.colors.push_back({float(q.rgb.r), float(q.rgb.g), float(q.rgb.b), 0});
  for (uint32_t i : m.indices) p.indices.push_back(static_cast<int32_t>(i));
  return p;
}

// The set is only a filter over the parts of the file, so names that a file lacks do no harm.
// Parts with the hd_ prefix are picked up from the file itself.
std::set<std::string> bare_parts(const DecodedFile& f) {
  std::set<std::string> s = {"body",    "belly",   "head",     "earL",     "earR",
                             "earTipL", "earTipR", "armL",     "armR",     "footL",
                             "footR",   "tail",    "eyeLensL", "eyeLensR", "hd_stand_in_face"};
  for (const DecodedPart& p : f.parts) {
    if (p.name.rfind("hd_", 0) == 0) s.insert(p.name);
  }
  if (f.find("face_grin")) s.insert("face_grin");
  return s;
}

// Starts from the bare set, takes out the feet and belly that shoes and shirt stand in for, and
// adds the clothes.
std::set<std::string> dressed_parts(const DecodedFile& f) {
  std::set<std::string> s = bare_parts(f);
  for (const char* n : {"footL", "footR", "belly"}) s.erase(n);
  for (const char* n : {"shirt", "sleeveL", "sleeveR", "shorts", "shortsStripe", "legL", "legR",
                        "shoeL", "shoeR", "soleL", "soleR", "trimL", "trimR", "sig_scarf",
                        "sig_padsL", "sig_padsR", "sig_headband", "sig_cap", "pocket"})
    s.insert(n);
  return s;
}

// Copies pixels without blending, so transparent renders go through on_backdrop() first.
void blit(engine::Image& dst, const engine::Image& src, int ox, int oy) {
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < src.width; ++x) dst.set_rgba8(ox + x, oy + y, src.get_rgba8(x, y));
  }
}

engine::Image on_backdrop(const engine::Image& img) {
  engine::Image out(img.width, img.height, engine::Color::hex("dfe8f2"));
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      engine::Color c = img.get_pixel(x, y), b = out.get_pixel(x, y);
      out.set_pixel(x, y, b.lerp(c.with_alpha(1), c.a));
    }
  }
  return out;
}

// The skin tint of the baked reader: fur and cream scaled by their weights.
void tint(DecodedFile& f, const char* fur_hex, const char* cream_hex) {
  engine::Color base = engine::Color::hex(f.doc["base_fur"].get<std::string>());
  engine::Color base_c = engine::Color::hex(f.doc["base_cream"].get<std::string>());
  engine::Color fur = engine::Color::hex(fur_hex), cream = engine::Color::hex(cream_hex);
  // The factor that turns the base colour into the wanted one, per channel. The floor of 0.001
  // avoids a division by zero when a base channel is black.
  double k[3] = {fur.r / std::max(base.r, 0.001), fur.g / std::max(base.g, 0.001),
                 fur.b / std::max(base.b, 0.001)};
  double kc[3] = {cream.r / std::max(base_c.r, 0.001), cream.g / std::max(base_c.g, 0.001),
                  cream.b / std::max(base_c.b, 0.001)};
  for (DecodedPart& p : f.parts) {
    for (size_t v = 0; v < p.colors.size(); ++v) {
      // Parts without cream weights count as having none.
      double w = p.colors[v][3], m = p.cream.empty() ? 0 : p.cream[v];
      for (int ch = 0; ch < 3; ++ch) {
        // A weight fades its factor towards 1: with k = 0.5 and w = 0.5 the channel is scaled by
        // 0.75, so 0.4 becomes 0.3. Weight 0 leaves the colour as it was.
        double x = p.colors[v][ch] * (1 + (k[ch] - 1) * w) * (1 + (kc[ch] - 1) * m);
        // A target lighter than the base gives factors above 1, which can push a channel out of
        // range.
        p.colors[v][ch] = static_cast<float>(std::clamp(x, 0.0, 1.0));
      }
    }
  }
}

// Mythic grade colours of each hero, to see the tint weights at work.
const std::map<std::string, std::pair<const char*, const char*>> MYTHIC = {
    {"Dizo", {"f08a3c", "ffe6cf"}},
    {"Momo", {"eadfff", "fff6ff"}},
    {"Pao", {"fbfaf6", "fbfaf6"}},
    {"Kiko", {"4b2a7a", "8a6cc8"}},
    {"Boba", {"4a3028", "7a4a36"}}};

// Columns 0 to 4 hold one hero each: bare and dressed for its first file, the same for its second,
// then the mythic tint. Column 5 shows each hero from behind. This layout relies on FILE_CASES
// listing the two files of a hero next to each other.
TEST(HeroPreview, SheetOfEveryFileForAPerson) {
  ASSERT_TRUE(engine::make_dirs(OUT_DIR));
  const int CW = 256, CH = 320;
  engine::Image sheet(CW * 6, CH * 5, engine::Color::hex("dfe8f2"));
  for (size_t i = 0; i < FILE_CASES.size(); ++i) {
    const FileCase& fc = FILE_CASES[i];
    SCOPED_TRACE(fc.file);
    DecodedFile f = built_file(fc.file);
    f.parts.push_back(stand_in_face(f, fc.hero_class));
    std::optional<engine::Image> atlas;
    const engine::Json a = engine::obj_of(f.doc, "anchors");
    if (a.contains("cp21c_atlas")) {
      atlas = engine::load_png(
          engine::asset_path("assets/cp21c_eyes/" + a["cp21c_atlas"].get<std::string>() + ".png"));
      ASSERT_TRUE(atlas);
    }
    PreviewOptions o;
    o.cat_ears = std::string(fc.species) == "cat";
    // Points into the local optional, which outlives every render that uses these options.
    o.atlas = atlas ? &*atlas : nullptr;
    o.frame_right = a.contains("cp21c_right_open") ? 5 : 0;
    o.parts = bare_parts(f);
    o.yaw = 0.3;
    engine::Image front = render_preview(f, o);
    // Drops the five characters of ".json".
    std::string base = std::string(fc.file).substr(0, std::string(fc.file).size() - 5);
    EXPECT_TRUE(engine::save_png(OUT_DIR + "/" + base + ".png", on_backdrop(front)));

    PreviewOptions dressed = o;
    dressed.parts = dressed_parts(f);
    dressed.yaw = -0.55;
    EXPECT_TRUE(engine::save_png(OUT_DIR + "/" + base + "_dressed.png",
                                 on_backdrop(render_preview(f, dressed))));

    // Feet on the ground line.
    int lowest = -1;
    // Searches upwards from the bottom row and stops at the first pixel that is more than half
    // opaque, so faint edge pixels do not count.
    for (int y = front.height - 1; y >= 0 && lowest < 0; --y) {
      for (int x = 0; x < front.width; ++x) {
        if (front.get_rgba8(x, y)[3] > 128) {
          lowest = y;
          break;
        }
      }
    }
    // The lowest ground contact of the paws, seen through the camera.
    double ground_row = 0;
    for (const char* foot : {"footL", "footR"}) {
      const DecodedPart* p = f.find(foot);
      engine::Transform3D xf = rest_transform(f, foot, o.cat_ears);
      for (const engine::Vec3& v : p->positions) {
        engine::Vec3 w = xf.xform(v);
        // Only vertices within 0.01 of the ground plane count. The largest row is kept because,
        // from a raised camera, contact points nearer the viewer appear lower in the picture.
        if (std::abs(w.y) < 0.01) ground_row = std::max(ground_row, preview_point(o, w).y);
      }
    }
    // Also fails when no foot vertex touches the ground, since the row then stays 0.
    EXPECT_GT(ground_row, 0.0);
    EXPECT_NEAR(lowest, ground_row, 3.0);

    // Closed parts look the same with back faces culled or not: the fronts face out.
    PreviewOptions closed = o;
    closed.parts.clear();
    for (const std::string& p : o.parts) {
      // Open sheets are left out because their backs can be seen, so culling would rightly change
      // the picture.
      if (!open_sheet(p)) closed.parts.insert(p);
    }
    closed.width = 160;
    closed.height = 200;
    // In a closed, correctly wound shell every back face is hidden behind a front face, so both
    // renders agree. A part wound the wrong way would lose its near side here and show its inside.
    engine::Image culled = render_preview(f, closed);
    closed.cull = false;
    engine::Image both = render_preview(f, closed);
    int differ = 0;
    for (size_t k = 0; k < culled.pixels.size(); ++k)
      differ += std::abs(culled.pixels[k] - both.pixels[k]) > 8;
    // A few differing values are tolerated, as depth ties along outlines may resolve differently.
    EXPECT_LT(differ, 20) << "winding";

    PreviewOptions small = o;
    small.width = CW;
    small.height = CH;
    // File 3, for example, goes to column 1, rows 2 and 3.
    int col = static_cast<int>(i / 2), row = static_cast<int>(i % 2) * 2;
    blit(sheet, on_backdrop(render_preview(f, small)), col * CW, row * CH);
    small.yaw = -0.6;
    small.parts = dressed_parts(f);
    blit(sheet, on_backdrop(render_preview(f, small)), col * CW, (row + 1) * CH);
    // Runs on the second file of each hero. The tint goes into a copy, so the back view below
    // still shows the built colours.
    if (i % 2 == 1) {
      DecodedFile mythic = f;
      auto colours = MYTHIC.at(fc.hero);
      tint(mythic, colours.first, colours.second);
      small.yaw = 0.3;
      small.parts = bare_parts(f);
      blit(sheet, on_backdrop(render_preview(mythic, small)), col * CW, 4 * CH);
      small.yaw = 2.4;
      small.parts = bare_parts(f);
      blit(sheet, on_backdrop(render_preview(f, small)), 5 * CW, static_cast<int>(i / 2) * CH);
    }
  }
  EXPECT_TRUE(engine::save_png(OUT_DIR + "/sheet.png", sheet));
}

}  // namespace
}  // namespace hero_test

namespace hero_test {
namespace {

// One row per hero class file: columns 0 to 5 show the eye frames and columns 6 to 12 the seven
// mouths, which makes 13.
TEST(HeroPreview, FaceSheetOfEveryExpressionForAPerson) {
  ASSERT_TRUE(engine::make_dirs(OUT_DIR));
  const int C = 160;
  const char* mouths[] = {"smile", "grin", "open", "wide", "o", "card_soft", "happy_soft"};
  std::vector<const FileCase*> files;
  for (const FileCase& fc : FILE_CASES) {
    if (fc.hero_class) files.push_back(&fc);
  }
  engine::Image sheet(C * 13, C * static_cast<int>(files.size()), engine::Color::hex("dfe8f2"));
  for (size_t r = 0; r < files.size(); ++r) {
    const FileCase& fc = *files[r];
    SCOPED_TRACE(fc.file);
    DecodedFile f = built_file(fc.file);
    f.parts.push_back(stand_in_face(f, true));
    const engine::Json a = engine::obj_of(f.doc, "anchors");
    auto atlas = engine::load_png(
        engine::asset_path("assets/cp21c_eyes/" + a["cp21c_atlas"].get<std::string>() + ".png"));
    ASSERT_TRUE(atlas);
    PreviewOptions o;
    o.width = o.height = C;
    o.cat_ears = std::string(fc.species) == "cat";
    o.atlas = &*atlas;
    // Aims at the head from closer up than the default whole-body view.
    o.target = {0, 1.62, 0.3};
    o.distance = 2.3;
    o.yaw = 0.15;
    o.parts = bare_parts(f);
    // bare_parts() adds the grin where the file has one; it is removed so the mouth loop shows a
    // single mouth at a time.
    o.parts.erase("face_grin");
    std::vector<engine::Image> frames;
    for (int fr = 0; fr < 6; ++fr) {
      o.frame_left = fr;
      // A wink closes eye 0 only; the mirrored open frame belongs to eye 1.
      bool six = a.contains("cp21c_right_open");
      // Frames 2, 3 and 4 go on both eyes, while for 0, 1 and 5 the right eye stays open. Picture
      // 5 therefore uses the same frames as picture 0, and the comparison below stops at 4.
      o.frame_right = (fr == 0 || fr == 1 || fr == 5) ? (six ? 5 : 0) : fr;
      if (fr == 5) o.frame_left = 0;
      frames.push_back(render_preview(f, o));
      blit(sheet, on_backdrop(frames.back()), fr * C, static_cast<int>(r) * C);
    }
    // Each frame changes the eye pixels.
    for (int fr = 1; fr < 5; ++fr) EXPECT_FALSE(frames[fr].pixels == frames[0].pixels) << fr;
    // Without mouth sheets there is nothing to swap, and the mouth cells of that row stay blank.
    if (!f.find("face_smile")) continue;
    o.frame_left = o.frame_right = 0;
    std::vector<engine::Image> faces;
    for (int m = 0; m < 7; ++m) {
      // Saves the set so that each mouth is removed again before the next is added.
      std::set<std::string> parts = o.parts;
      o.parts.insert(std::string("face_") + mouths[m]);
      faces.push_back(render_preview(f, o));
      o.parts = parts;
      blit(sheet, on_backdrop(faces.back()), (6 + m) * C, static_cast<int>(r) * C);
    }
    // Each mouth is compared with the smile only, not with the other mouths.
    for (int m = 1; m < 7; ++m) EXPECT_FALSE(faces[m].pixels == faces[0].pixels) << mouths[m];
  }
  EXPECT_TRUE(engine::save_png(OUT_DIR + "/faces.png", sheet));
}

}  // namespace
}  // namespace hero_test

namespace hero_test {
namespace {

// One row per file and one column per outfit, each worn over the bare parts.
TEST(HeroPreview, WardrobeSheetForAPerson) {
  ASSERT_TRUE(engine::make_dirs(OUT_DIR));
  struct Outfit {
    std::vector<std::string> parts;
    double yaw;
  };
  // The yaw is chosen per outfit: 2.5 radians, about 143 degrees, turns the camera behind the
  // model so the cape and crate can be seen.
  const std::vector<Outfit> outfits = {
      {{"shirt", "sleeveL", "sleeveR", "coatTails", "coatFront", "pantL", "pantR"}, -0.5},
      {{"shirt", "vestPanels", "shorts", "shortsStripe"}, -0.5},
      {{"shirt", "sleeveL", "sleeveR", "pocket", "cape", "crate"}, 2.5},
      {{"parcel", "parcelFlaps", "parcelTape"}, -0.5},
      {{"capBill", "visor", "face_bandage"}, 1.1},
  };
  const int CW = 256, CH = 320;
  const char* files[] = {"dizo_v126.json", "momo_cp8.json", "boba_v126.json"};
  engine::Image sheet(CW * static_cast<int>(outfits.size()), CH * 3, engine::Color::hex("dfe8f2"));
  for (int r = 0; r < 3; ++r) {
    DecodedFile f = built_file(files[r]);
    // Files without eye lenses get the primitive eyes instead of brows alone.
    f.parts.push_back(stand_in_face(f, f.find("eyeLensL") != nullptr));
    std::optional<engine::Image> atlas;
    const engine::Json a = engine::obj_of(f.doc, "anchors");
    if (a.contains("cp21c_atlas")) {
      atlas = engine::load_png(
          engine::asset_path("assets/cp21c_eyes/" + a["cp21c_atlas"].get<std::string>() + ".png"));
    }
    for (size_t i = 0; i < outfits.size(); ++i) {
      PreviewOptions o;
      o.width = CW;
      o.height = CH;
      // Row 0 is the only cat among the three files.
      o.cat_ears = r == 0;
      o.atlas = atlas ? &*atlas : nullptr;
      o.parts = bare_parts(f);
      o.yaw = outfits[i].yaw;
      for (const std::string& p : outfits[i].parts) {
        // The renderer skips unknown names silently, so a missing garment has to be reported here.
        EXPECT_TRUE(f.find(p)) << p;
        o.parts.insert(p);
      }
      blit(sheet, on_backdrop(render_preview(f, o)), static_cast<int>(i) * CW, r * CH);
    }
  }
  EXPECT_TRUE(engine::save_png(OUT_DIR + "/wardrobe.png", sheet));
}

}  // namespace
}  // namespace hero_test
