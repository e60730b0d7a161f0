/*
 * Builds the meshes and measurements of five animal heroes out of ellipsoids, swept tubes and
 * wrapped sheets. A Builder serves one hero and one file kind, and build() runs its steps in a
 * fixed order that fills _file with named parts. The body, head and shirt are also kept as Surface
 * objects; later steps probe them to lay faces, clothes and accessories on top, and the last step
 * reads the anchors from them. Parts are modelled in the frame of their bone, so body clothes use
 * rig coordinates while head parts are centred on the head.
 */
#include "tools/hero_mesh_gen/hero_models.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/math/basis.hpp"
#include "engine/math/math_util.hpp"

namespace hero_gen {

using engine::Basis;
using engine::Json;
using engine::PI;
using engine::TAU;

namespace {

// The species selects the shapes and the name selects the signature parts, so both texts matter to
// the code below. A species that no branch tests for falls into the default branches, such as the
// round ear with a cream centre.
const std::vector<HeroDef> HEROES = {
    {"Dizo", "cat", "eda34f", "fff0d8", "b97938", "dizo_v126.json", "dizo_reference_m1.json",
     "dizo_m1", true, false},
    {"Momo", "bunny", "fff6f6", "fff6f6", "b0507a", "momo_v126.json", "momo_cp8.json", "momo_cp8",
     false, true},
    {"Pao", "panda", "fbfaf6", "fbfaf6", "6b4a30", "pao_v126.json", "pao_cp9.json", "pao_cp9",
     false, true},
    {"Kiko", "fox", "f08a3c", "fff3e3", "c98a1a", "kiko_v126.json", "kiko_cp10.json", "kiko_cp10",
     true, false},
    {"Boba", "bear", "8a5a3c", "e8c49a", "8a5530", "boba_v126.json", "boba_cp11.json", "boba_cp11",
     false, false},
};

// Bone rest frames in the rig (the model assembly puts the bones here).
const Vec3 FOOT_PIVOT = {0.27, 0.29, 0};
const Vec3 ARM_PIVOT = {0.43, 0.97, 0};
// The negative x puts the tail bone beside the body, and tail_part() takes it back out to find the
// centre line at tail-frame x = 0.38.
const Vec3 TAIL_PIVOT = {-0.38, 0.5, -0.25};
const Vec3 HEAD_PIVOT = {0, 1.66, 0.02};
const double HEAD_SCALE = 1.27;
// Foot-frame height of the ground (rig y = 0).
const double GROUND = -0.29;

// Head-frame points where primitive shapes sit on a baked head.
const Vec2 EYE_AT = {0.27, 0.03};
const Vec2 BROW_AT = {0.28, 0.31};
const Vec2 MOUTH_AT = {0, -0.34};
const Vec2 GOGGLE_AT = {0.25, 0.43};
const Vec2 BANDAGE_AT = {0.45, -0.04};
const double CHEST_Y = 0.88;

// Fixed colours.
const char* const DARK = "2b2d36";
// face_parts() compares vertex colours with this one to tell the mouth cavity from the tongue and
// teeth, so those two must keep different colours.
const char* const MOUTH = "5a2430";
const char* const TONGUE = "ff7a8a";
const char* const TEETH = "fffff4";
const char* const PAD = "f4a3b4";
const char* const SOLE = "fbfbf7";
const char* const BLUSH = "ff9fc0";

Transform3D at(Vec3 p) {
  return Transform3D::translation(p);
}
// A positive angle lifts the +x end, so callers pass s * angle to get mirrored tilts on the two
// sides.
Transform3D rot_z(double a) {
  return Transform3D(Basis::from_axis_angle({0, 0, 1}, a), {});
}

// Angle 0 looks along +z, the front; PI / 2 is +x and PI is the back. With a non-zero y the result
// is longer than a unit vector.
Vec3 dir_xz(double theta, double y = 0) {
  return Vec3(std::sin(theta), y, std::cos(theta));
}

// The square (a, b) in [-1, 1]^2 mapped onto the unit disc.
Vec2 square_to_disc(double a, double b) {
  // The corner (1, 1) lands on (0.707, 0.707), right on the circle, and edge midpoints such as (1,
  // 0) stay put. The max keeps a rounding error from reaching sqrt as a negative number.
  return {a * std::sqrt(std::max(0.0, 1.0 - b * b / 2)),
          b * std::sqrt(std::max(0.0, 1.0 - a * a / 2))};
}

class Builder {
 public:
  // The hero is held by reference and must outlive the builder; the colours and species are taken
  // out once here.
  Builder(const HeroDef& hero, FileKind kind)
      : _hero(hero),
        _kind(kind),
        _pal{Color::hex(hero.fur), Color::hex(hero.cream)},
        _species(hero.species) {}

  BakedFile build();

 private:
  // _species is a std::string, so this compares the text and not two pointers.
  bool is(const char* s) const { return _species == s; }
  bool hero_class() const { return _kind == FileKind::HeroClass; }
  // Arms, feet and legs all take their paint here, which is how the panda gets dark limbs on a
  // pale body.
  Paint limb() const { return is("panda") ? fixed(DARK) : _pal.f(); }

  // Takes the mesh by value: callers pass a copy when they still need it, or move it in. The
  // push_back may reallocate, so a pointer from _file.find() must not be kept across a call.
  void add(const std::string& name, PartMesh m) { _file.parts.push_back({name, std::move(m)}); }

  // A closed slab laid on `surf` around the point `centre` seen from `out`: an ellipse (or
  // rectangle) of half sizes `half` turned by `rot` in that view.
  PartMesh patch(const Surface& surf, Vec3 centre, Vec3 out, Vec2 half, double rot, double thick,
                 Paint p, bool ellipse = true, double lift = 0.002, int n = 10) const {
    // Builds view axes around `out`: for out = (0, 0, 1) right becomes +x and up becomes +y, so
    // half.x is the width and half.y the height as seen from the front.
    out = out.normalized();
    Vec3 right = Vec3(0, 1, 0).cross(out);
    // Looking straight up or down makes the cross product vanish, and normalising it would give no
    // usable axis, so x stands in.
    if (right.length_squared() < 1e-9) right = {1, 0, 0};
    right = right.normalized();
    Vec3 up = out.cross(right).normalized();
    // Both axes turn together, so a positive rot is counter-clockwise in the view.
    Vec3 r2 = right * std::cos(rot) + up * std::sin(rot);
    Vec3 u2 = up * std::cos(rot) - right * std::sin(rot);
    return thick_sheet(
        n, n,
        [&](double u, double v) {
          double a = 2 * u - 1, b = 2 * v - 1;
          Vec2 d = ellipse ? square_to_disc(a, b) : Vec2(a, b);
          Vec3 through = centre + r2 * (d.x * half.x) + u2 * (d.y * half.y);
          auto hit = surf.outer(through, out);
          // A sample that misses the surface stays on the flat view plane, which keeps the grid
          // complete.
          if (!hit) return std::make_pair(through, out);
          // The base is sunk by 0.004, and the thickness below adds the same amount back, so the
          // rim does not hover over a curved surface.
          return std::make_pair(hit->first - hit->second * 0.004, hit->second);
        },
        [&](double u, double v) {
          double a = 2 * u - 1, b = 2 * v - 1;
          // For the ellipse this is the squared length of the square_to_disc() result, a² + b² −
          // a²b², without calling it again. For the rectangle it is the larger squared coordinate,
          // so it reaches 1 along the whole border.
          double rho2 =
              ellipse ? std::min(1.0, a * a + b * b - a * a * b * b) : std::max(a * a, b * b);
          // Domed profile: with lift 0.002 and thick 0.008 the slab is 0.006 at the rim and 0.014
          // in the middle.
          return 0.004 + lift + thick * std::sqrt(std::max(0.0, 1.0 - rho2));
        },
        solid(p));
  }

  // A shell wrapped around `surf` (about the y axis through z = zc) from y_top down to y_bot,
  // `margin(y, theta)` outside it; the ends close on the axis with a rounded hem.
  PartMesh wrap(const Surface& surf, double y_top, double y_bot, double zc,
                const std::function<double(double, double)>& margin, int rows, int cols,
                Paint p) const {
    auto ring_y = [&](int i) {
      // Rings 1..rows-1; the first and last are pulled in to round the hem.
      double t = static_cast<double>(std::clamp(i - 1, 0, rows - 2)) / (rows - 2);
      // With rows = 16, ring 1 is at y_top, and rings 15 and 16 both sit at y_bot; the last one is
      // then pulled in, which turns the hem under. rows must be above 2, or the division by rows -
      // 2 fails.
      return y_top + (y_bot - y_top) * t;
    };
    return grid_shell(
        rows + 1, cols,
        [&](double u, double v) {
          // Recovers the whole row number from v; rounding is needed because v * (rows + 1) may
          // come out just under an integer. Rows 0 and rows + 1 are the poles on the axis.
          int i = static_cast<int>(std::lround(v * (rows + 1)));
          if (i == 0) return Vec3(0, y_top + 0.01, zc);
          if (i == rows + 1) return Vec3(0, y_bot - 0.01, zc);
          double y = ring_y(i);
          double th = TAU * u;
          Vec3 axis(0, y, zc);
          auto hit = surf.outer(axis, dir_xz(th));
          // The probe starts on the axis and goes outwards, and the margin is added along the
          // surface normal. Where nothing is hit, a ring of radius 0.3 fills in.
          Vec3 pnt = hit ? hit->first + hit->second * margin(y, th) : axis + dir_xz(th) * 0.3;
          // The pull is towards the axis at the same height, so it shrinks the end rings by 7 %
          // without moving them up or down.
          double pull = (i == 1 || i == rows) ? 0.93 : 1.0;
          return axis + (pnt - axis) * pull;
        },
        [&](Vec3, double, double) { return p; });
  }

  // A flat-ish slab over the wrapped body between two angles and heights, `margin` outside.
  PartMesh wrap_panel(const Surface& surf, double th0, double th1, double y0, double y1,
                      const std::function<double(double, double)>& margin, double thick, Paint p,
                      int nu = 10, int nv = 10) const {
    // Unlike in wrap(), margin gets the sheet's (u, v) here, not a height and an angle; v = 0 is
    // the edge at y0.
    return thick_sheet(
        nu, nv,
        [&](double u, double v) {
          double th = th0 + (th1 - th0) * u, y = y0 + (y1 - y0) * v;
          Vec3 axis(0, y, 0);
          auto hit = surf.outer(axis, dir_xz(th));
          // A miss falls back to a cylinder of radius 0.4, so the panel has no holes.
          if (!hit) return std::make_pair(axis + dir_xz(th) * 0.4, dir_xz(th));
          return std::make_pair(hit->first + hit->second * margin(u, v), hit->second);
        },
        [&](double, double) { return thick; }, solid(p));
  }

  void body_parts();
  void head_parts();
  void ear_parts();
  void limb_parts();
  void tail_part();
  void face_parts();
  void clothes();
  void signature();
  void measure();

  PartMesh ear_mesh(bool tip_part) const;
  PartMesh arm_mesh() const;
  Shape2D mouth_shape(const std::string& key) const;

  const HeroDef& _hero;
  FileKind _kind;
  Palette _pal;
  std::string _species;
  // Grows part by part during build() and is moved out at its end.
  BakedFile _file;
  // The three surfaces are filled by body_parts(), head_parts() and clothes(). A step that probes
  // one of them has to run after it is filled.
  Surface _body;   // body (and belly) in the rig frame
  Surface _head;   // head and its hd_ parts in the head frame
  Surface _shirt;  // the shirt in the rig frame
  // Set per species in ear_parts(); for the cat they keep these zeros and measure() leaves them
  // out.
  Vec3 _ear_pivot{};
  double _ear_rot = 0;
  double _ear_tip_y = 0;
};

// ---- body -------------------------------------------------------------------------------------

void Builder::body_parts() {
  // A pear: wider at the hips, narrower at the shoulders, with a round tummy.
  PartMesh body = ellipsoid({0, 0.78, 0}, {0.47, 0.52, 0.38}, 26, 40, solid(_pal.f()), [](Vec3 d) {
    // The bulge faces forward and is strongest near d.y = -0.2. Its second factor reaches zero at
    // d.y = 0.6 and goes negative above, which draws the upper chest in slightly.
    double tummy = std::max(0.0, d.z) * std::max(0.0, 1 - std::pow((d.y + 0.2) / 0.8, 2));
    // Straight ahead, d = (0, 0, 1), this gives 1 + 0.03 + 0.056 = 1.086; the top shrinks to 0.94
    // and the bottom grows to 1.06.
    return 1.0 - 0.06 * d.y + 0.03 * (1 - d.y * d.y) + 0.06 * tummy;
  });
  Surface bare;
  bare.add(body);
  // Measured on the body alone, as the belly is placed relative to this depth.
  double front = bare.front_z(0, 0.70).value_or(0.38);
  // The centre lies 0.2 behind front + 0.02 and the depth radius is 0.2, so the belly's foremost
  // point stands 0.02 proud of the body.
  PartMesh belly =
      ellipsoid({0, 0.70, front + 0.02 - 0.2}, {0.31, 0.36, 0.2}, 18, 28, solid(_pal.c()));
  // The cat's hero class file has the belly as a part of its own; elsewhere it is merged into the
  // body. In both cases _body covers the two, so clothes and measurements come out alike.
  bool separate_belly = is("cat") && hero_class();
  if (!separate_belly) body.append(belly);
  _body.add(body);
  if (separate_belly) _body.add(belly);
  add("body", std::move(body));
  if (separate_belly) add("belly", std::move(belly));
}

// ---- head -------------------------------------------------------------------------------------

void Builder::head_parts() {
  // Peak cheek swelling: 8 % for panda and bear, 5 % for the others.
  double chub = (is("panda") || is("bear")) ? 0.08 : 0.05;
  PartMesh head = ellipsoid({0, 0, 0}, {0.74, 0.585, 0.5}, 30, 44, solid(_pal.f()), [chub](Vec3 d) {
    // Round cheeks low on the sides, a slightly flatter crown.
    double cheek = std::exp(-std::pow((d.y + 0.35) / 0.4, 2)) * (1 - 0.5 * std::abs(d.z));
    // The cheek term peaks at d.y = -0.35 on the sides and is halved straight ahead. At the crown
    // it is practically zero, which leaves 0.97.
    return 1.0 + chub * cheek - 0.03 * std::max(0.0, d.y);
  });
  Surface bare;
  bare.add(head);
  _head.add(head);
  add("head", head);

  // Returns a centre depth sunk by `inset` below the bare head. An ellipsoid with depth radius 0.1
  // and inset 0.05 thus sticks out by about 0.05.
  auto on_face = [&](Vec2 p, double inset) { return bare.front_z(p.x, p.y).value_or(0.4) - inset; };

  // Muzzle and chin in cream.
  PartMesh muzzle;
  if (is("bear")) {
    muzzle.append(
        ellipsoid({0, -0.25, on_face({0, -0.25}, 0.12)}, {0.3, 0.2, 0.2}, 16, 24, solid(_pal.c())));
  } else if (is("fox")) {
    // A short pointed snout over white cheeks.
    muzzle.append(ellipsoid({0, -0.2, on_face({0, -0.2}, 0.1)}, {0.21, 0.14, 0.19}, 16, 24,
                            solid(_pal.c()),
                            [](Vec3 d) { return 1.0 + 0.12 * std::max(0.0, d.z); }));
    muzzle.append(ellipsoid({0, -0.33, 0.12}, {0.6, 0.27, 0.36}, 16, 28, solid(_pal.c())));
  } else {
    // Cat, bunny and panda share two small puffs, one on each side of the nose.
    for (int s : {-1, 1}) {
      Vec2 c(s * 0.105, -0.215);
      muzzle.append(
          ellipsoid({c.x, c.y, on_face(c, 0.05)}, {0.145, 0.1, 0.1}, 14, 20, solid(_pal.c())));
    }
    if (is("cat"))
      muzzle.append(ellipsoid({0, -0.36, 0.2}, {0.3, 0.2, 0.27}, 14, 24, solid(_pal.c())));
  }
  // The mouth layers are laid on _head later, so the muzzle has to be in it or they would end up
  // under the cream.
  _head.add(muzzle);
  add("hd_muzzle", muzzle);

  // Nose.
  Surface snout;
  snout.add(muzzle);
  // The head part was added above, so find() returns a valid pointer, and it is used before the
  // next add(). Head and muzzle are probed together because either may be in front at the nose.
  snout.add(_file.find("head")->mesh);
  const Vec2 nose_at(0, -0.15);
  double nz = snout.front_z(nose_at.x, nose_at.y).value_or(0.45);
  bool dark_nose = is("panda") || is("fox") || is("bear");
  Vec3 nr = is("bear") ? Vec3(0.09, 0.055, 0.05) : Vec3(0.06, 0.04, 0.04);
  // The centre sits 0.015 under the surface to root the nose, and the scale narrows its underside
  // to 0.8.
  PartMesh nose = ellipsoid({nose_at.x, nose_at.y, nz - 0.015}, nr, 12, 18,
                            solid(fixed(dark_nose ? DARK : "d9707f")),
                            [](Vec3 d) { return 1.0 - 0.2 * std::max(0.0, -d.y); });
  _head.add(nose);
  add("hd_nose", std::move(nose));

  // Blush and markings.
  PartMesh marks;
  for (int s : {-1, 1}) {
    // Markings are laid on the bare head, not on _head, so the muzzle and nose cannot lift them.
    marks.append(
        patch(bare, {s * 0.47, -0.19, 0}, dir_xz(s * 0.75), {0.12, 0.06}, 0, 0.008, fixed(BLUSH)));
  }
  if (is("panda")) {
    for (int s : {-1, 1}) {
      // The view direction and the turn both change sign with s, which makes the two eye patches
      // mirror images.
      marks.append(patch(bare, {s * 0.29, -0.01, 0}, {s * 0.35, 0, 1}, {0.17, 0.21}, -s * 0.45,
                         0.012, fixed(DARK)));
    }
  }
  if (is("cat")) {
    for (int i = -1; i <= 1; ++i) {
      double h = i == 0 ? 0.11 : 0.08;
      // Three forehead stripes seen from above the front. The middle one is longer, and the outer
      // two sit 0.02 lower and turn by 0.2 in opposite directions.
      marks.append(patch(bare, {0.16 * i, 0.45 - 0.02 * std::abs(i), 0}, {0.16 * i, 0.9, 1},
                         {0.035, h}, -0.2 * i, 0.008, fixed("ba743e")));
    }
  }
  _head.add(marks);
  add("hd_marks", std::move(marks));

  // Cat and fox: fluffy tufts poking out of the lower cheeks.
  if (is("cat") || is("fox")) {
    PartMesh tufts;
    Paint p = is("fox") ? _pal.c() : _pal.f();
    for (int s : {-1, 1}) {
      for (int k = 0; k < 2; ++k) {
        // The second tuft, k = 1, starts lower and further back than the first; its reach is
        // shorter and its tip droops more.
        Vec3 root(s * 0.56, -0.16 - 0.13 * k, 0.1 - 0.06 * k);
        Vec3 tip = root + Vec3(s * (0.25 - 0.04 * k), -0.06 - 0.04 * k, -0.03);
        tufts.append(sweep([=](double t) { return root.lerp(tip, t); },
                           [k](double t) {
                             // The power term runs to zero at t = 1, so the tuft ends in a point,
                             // while round_ends() shapes the root.
                             return Vec2(0.15 - 0.02 * k, 0.12) * std::pow(1 - t, 0.7) *
                                    round_ends(t, 0.3);
                           },
                           12, 14, solid(p)));
      }
    }
    _head.add(tufts);
    add("hd_tufts", std::move(tufts));
  }
}

// ---- ears -------------------------------------------------------------------------------------

PartMesh Builder::ear_mesh(bool tip_part) const {
  PartMesh m;
  Paint inner = fixed(is("fox") ? DARK : (is("bunny") ? "f2a9b6" : "e6a299"));
  if (is("cat") || is("fox")) {
    double len = is("fox") ? 0.56 : 0.46, base = is("fox") ? 0.22 : 0.21;
    // The spine starts 0.1 below the pivot, which roots the ear in the head. The cat's ear then
    // reaches y = 0.36 and the fox's 0.46, both leaning back a little.
    auto spine = [len](double t) { return Vec3(0, -0.1 + len * t, -0.03 * t * t); };
    auto rad = [base](double t) {
      double w = base * (1 - 0.92 * t);
      return Vec2(w, w * 0.42) * round_ends(t, 0.06);
    };
    m.append(sweep(spine, rad, 16, 20, solid(_pal.f())));
    // The inner ear is a thinner, shorter sweep shifted forward so that it shows on the front
    // face.
    auto spine_in = [len](double t) { return Vec3(0, -0.02 + len * 0.78 * t, 0.055 - 0.02 * t); };
    auto rad_in = [base](double t) {
      double w = base * 0.62 * (1 - 0.9 * t);
      return Vec2(w, 0.03) * round_ends(t, 0.08);
    };
    m.append(sweep(spine_in, rad_in, 12, 16, solid(inner)));
  } else if (is("bunny")) {
    // The long ear: one mesh, or (hero class) a lower half and an upper half on the tip pivot;
    // the halves overlap so the bend shows no seam.
    bool split = hero_class();
    const double top = 0.76;
    auto width = [top](double h) {
      // h runs from -0.06 to 0.70 over the whole ear: the width is 0.105 at both ends and 0.145 in
      // the middle. Both halves use this one profile, so they match where they overlap.
      return 0.105 + 0.04 * std::sin(PI * std::clamp((h + 0.06) / top, 0.0, 1.0));
    };
    double h0, h1, base = 0, shrink = 1, e0 = 0.07, e1 = 0.14;
    if (!split) {
      h0 = -0.06, h1 = top - 0.06;
    } else if (!tip_part) {
      // The lower half reaches 0.08 above the tip pivot: with _ear_tip_y = 0.36 it ends at 0.44.
      h0 = -0.06, h1 = _ear_tip_y + 0.08, e1 = 0.05;
    } else {
      // The upper half starts at 0.26, which gives 0.18 of overlap. The 0.965 shrink keeps its
      // side walls inside the lower half there instead of on the same surface. `base` makes the
      // tip pivot its y = 0.
      base = _ear_tip_y, h0 = _ear_tip_y - 0.1, h1 = top - 0.06, shrink = 0.965, e0 = 0.04,
      e1 = 0.2;
    }
    auto spine = [=](double t) {
      double h = h0 + (h1 - h0) * t;
      // Only the height is made relative to `base`; the backward curve uses h along the whole ear,
      // so both halves follow the same bend.
      return Vec3(0, h - base, -0.05 * (h / top) * (h / top));
    };
    auto rad = [=](double t) {
      double h = h0 + (h1 - h0) * t;
      // Each end has its own rounding length, since a cut end hidden in the overlap needs a
      // shorter one than the visible tip.
      double end = t < 0.5 ? round_ends(t, e0) : round_ends(t, e1);
      double w = width(h) * shrink * end;
      return Vec2(w, w * 0.42);
    };
    m.append(sweep(spine, rad, 20, 18, solid(_pal.f())));
    auto spine_in = [=](double t) { return spine(t) + Vec3(0, 0, 0.04); };
    auto rad_in = [=](double t) {
      double h = h0 + (h1 - h0) * t;
      double end = t < 0.5 ? round_ends(t, split && tip_part ? 0.1 : 0.15)
                           : round_ends(t, split && !tip_part ? 0.08 : 0.2);
      return Vec2(width(h) * 0.55 * shrink * end, 0.025 * end);
    };
    m.append(sweep(spine_in, rad_in, 16, 14, solid(fixed("f2a9b6"))));
  } else if (is("panda")) {
    m.append(ellipsoid({0, 0.06, 0}, {0.2, 0.19, 0.11}, 14, 20, solid(fixed(DARK))));
  } else {  // bear
    m.append(ellipsoid({0, 0.06, 0}, {0.21, 0.2, 0.12}, 14, 20, solid(_pal.f())));
    m.append(ellipsoid({0, 0.05, 0.07}, {0.12, 0.11, 0.06}, 12, 16, solid(_pal.c())));
  }
  return m;
}

// Pivot and turn are not applied to the meshes; measure() writes them out as anchors. They are set
// first because ear_mesh() reads _ear_tip_y for the split bunny ear.
void Builder::ear_parts() {
  if (is("bunny")) {
    _ear_pivot = {0.22, 0.46, -0.05};
    _ear_rot = -0.12;
    _ear_tip_y = 0.36;
  } else if (is("panda")) {
    _ear_pivot = {0.5, 0.42, -0.04};
    _ear_rot = -0.35;
  } else if (is("fox")) {
    _ear_pivot = {0.42, 0.42, -0.02};
    _ear_rot = -0.22;
  } else if (is("bear")) {
    _ear_pivot = {0.5, 0.42, -0.05};
    _ear_rot = -0.35;
  }
  PartMesh left = ear_mesh(false);
  add("earL", left);
  add("earR", left.mirrored_x());
  // The same condition makes ear_mesh(false) stop at the lower half, so the two tests have to stay
  // in step or the ear loses its top.
  if (is("bunny") && hero_class()) {
    PartMesh tip = ear_mesh(true);
    add("earTipL", tip);
    add("earTipR", tip.mirrored_x());
  }
}

// ---- limbs ------------------------------------------------------------------------------------

PartMesh Builder::arm_mesh() const {
  // Side -1: the paw swings slightly outward (-x).
  PartMesh m;
  auto spine = [](double t) { return Vec3(-0.07 * t, 0.06 - 0.44 * t, 0.04 * t); };
  auto rad = [](double t) {
    double r = 0.14 - 0.025 * t;
    return Vec2(r, r) * round_ends(t, 0.22);
  };
  m.append(sweep(spine, rad, 16, 20, solid(limb()), {0, 0, 1}));
  // The paw centre is repeated in signature() to place the pads; move both together.
  m.append(ellipsoid({-0.075, -0.40, 0.05}, {0.13, 0.125, 0.13}, 14, 20, solid(limb())));
  return m;
}

void Builder::limb_parts() {
  // Built for the -x side and mirrored for the other, so left and right cannot drift apart.
  PartMesh arm = arm_mesh();
  add("armL", arm);
  add("armR", arm.mirrored_x());

  // Bare paw: a round foot on a short leg, toes forward, sole on the ground.
  PartMesh foot;
  foot.append(sweep([](double t) { return Vec3(0, 0.16 - 0.28 * t, 0.02 * t); },
                    [](double t) { return Vec2(0.14, 0.14) * round_ends(t, 0.3); }, 12, 18,
                    solid(limb())));
  // Centre 0.14 above GROUND with a vertical radius of 0.14: the paw just touches the floor.
  foot.append(ellipsoid({0, GROUND + 0.14, 0.09}, {0.19, 0.14, 0.26}, 14, 22, solid(limb())));
  add("footL", foot);
  add("footR", foot.mirrored_x());

  // Shod foot: leg, shoe, sole and trim.
  PartMesh leg =
      sweep([](double t) { return Vec3(0, 0.16 - 0.3 * t, 0.01 * t); },
            [](double t) { return Vec2(0.13, 0.13) * round_ends(t, 0.3); }, 12, 18, solid(limb()));
  // The shoe's lowest point is 0.02 above the ground, which the sole covers.
  PartMesh shoe = ellipsoid({0, GROUND + 0.15, 0.1}, {0.205, 0.13, 0.28}, 16, 24, solid(cloth()),
                            [](Vec3 d) { return 1.0 + 0.06 * d.z; });
  // The sole spans 0 to 0.07 above GROUND, so it stands on the floor and overlaps the bottom of
  // the shoe.
  PartMesh sole =
      rounded_box({0, GROUND + 0.035, 0.11}, {0.2, 0.035, 0.28}, 0.35, 10, 24, solid(fixed(SOLE)));
  PartMesh trim;
  Surface shoe_surf;
  shoe_surf.add(shoe);
  trim.append(patch(shoe_surf, {0, 0, 0.2}, {0, 1, 0.35}, {0.15, 0.045}, 0, 0.012, cloth(), false));
  trim.append(
      rounded_box({0, GROUND + 0.08, -0.15}, {0.12, 0.05, 0.05}, 0.5, 8, 14, solid(cloth())));
  add("legL", leg);
  add("legR", leg.mirrored_x());
  add("shoeL", shoe);
  add("shoeR", shoe.mirrored_x());
  add("soleL", sole);
  add("soleR", sole.mirrored_x());
  add("trimL", trim);
  add("trimR", trim.mirrored_x());
}

// ---- tail -------------------------------------------------------------------------------------

void Builder::tail_part() {
  PartMesh tail;
  // Tail points are given relative to this, so cx - 0.05 is rig x = -0.05, close to the middle of
  // the back.
  const double cx = -TAIL_PIVOT.x;  // tail-frame x of the body's centre line
  // Cat and fox tails leave the back and sweep up and out past the side (-x), as the tail pivot
  // sits on that side, so they show from the front.
  auto bezier = [](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    // The control points are captured by value, because the returned curve is used after this call
    // has ended.
    return [=](double t) {
      double s = 1 - t;
      return a * (s * s * s) + b * (3 * s * s * t) + c * (3 * s * t * t) + d * (t * t * t);
    };
  };
  Paint fur = _pal.f(), cream = _pal.c();
  if (is("cat")) {
    // In the rig this tail starts near the spine at x = -0.05 and ends at x = -0.55, y = 1.22,
    // well outside the body. Above y = 0.58 in the tail frame it turns cream.
    auto spine = bezier({cx - 0.05, -0.05, 0.08}, {cx - 0.2, -0.1, -0.35}, {cx - 0.62, 0.25, -0.3},
                        {cx - 0.55, 0.72, -0.12});
    tail.append(sweep(
        spine, [](double t) { return Vec2(0.075, 0.075) * (1 - 0.2 * t) * round_ends(t, 0.05); },
        26, 16, [=](Vec3 p, Vec3) { return p.y > 0.58 ? cream : fur; }));
  } else if (is("fox")) {
    auto spine = bezier({cx - 0.05, -0.05, 0.08}, {cx - 0.25, -0.1, -0.35}, {cx - 0.75, 0.2, -0.4},
                        {cx - 0.78, 0.72, -0.22});
    tail.append(sweep(
        spine,
        [](double t) {
          // The radius swells from 0.06 to 0.21 near the middle and is back at 0.06 from t = 0.93
          // on. The min stops the sine at PI; past it the sine is negative, and pow with exponent
          // 0.7 would return NaN.
          double r = 0.06 + 0.15 * std::pow(std::sin(PI * std::min(1.0, t * 1.08)), 0.7);
          return Vec2(r, r * 0.92) * round_ends(t, 0.07);
        },
        26, 20, [=](Vec3 p, Vec3) { return p.y > 0.5 ? cream : fur; }));
  } else if (is("bunny")) {
    tail.append(ellipsoid({cx, 0, -0.12}, {0.17, 0.17, 0.16}, 14, 20, solid(_pal.c()), [](Vec3 d) {
      return 1.0 + 0.05 * std::sin(7 * d.x) * std::sin(6 * d.y);
    }));
  } else if (is("panda")) {
    tail.append(ellipsoid({cx, 0.02, -0.1}, {0.11, 0.11, 0.1}, 12, 16, solid(fixed(DARK))));
  } else {
    tail.append(ellipsoid({cx, 0.05, -0.12}, {0.12, 0.12, 0.11}, 12, 16, solid(_pal.f())));
  }
  add("tail", std::move(tail));
}

// ---- faces: lenses and mouth layers -----------------------------------------------------------

Shape2D Builder::mouth_shape(const std::string& key) const {
  // This is -0.285 and the fixed point of the final 1.2 enlargement: sizes below are given before
  // scaling, so a half width of 0.12 ends up as 0.144.
  const double y0 = MOUTH_AT.y + 0.055;  // top line of the mouth
  Paint dark = fixed(MOUTH), pink = fixed(TONGUE), white = fixed(TEETH);
  Shape2D s;
  // The top edge is a parabola that lifts the corners by `flat` (a negative value lowers them),
  // and the bottom edge is half an ellipse of the given depth. The max guards sqrt at the corners,
  // where x / w reaches 1.
  auto open_mouth = [&](double w, double depth, double flat, bool teeth) {
    s.append(between2d(
        -w, w, [&](double x) { return y0 + flat * (x / w) * (x / w); },
        [&](double x) { return y0 - depth * std::sqrt(std::max(0.0, 1 - (x / w) * (x / w))); }, 12,
        4, dark));
    // The teeth follow the curve of the top edge, as a strip 0.024 high that starts 0.004 below it
    // and covers 62 % of the width.
    if (teeth) {
      double tw = w * 0.62;
      s.append(between2d(
          -tw, tw, [&](double x) { return y0 + flat * (x / w) * (x / w) - 0.004; },
          [&](double x) { return y0 + flat * (x / w) * (x / w) - 0.028; }, 8, 1, white));
    }
    // The tongue spans 42 % to 94 % of the depth, so it stays inside the dark shape.
    s.append(disc2d({0, y0 - depth * 0.68}, {w * 0.52, depth * 0.26}, 16, pink));
  };
  if (key == "smile" || key == "card_soft") {
    double w = key == "smile" ? 0.105 : 0.08, d = key == "smile" ? 0.04 : 0.03;
    for (int side : {-1, 1}) {
      // Each side is one arc that dips by d halfway and returns to its starting height; together
      // they form a soft "w".
      s.append(band2d(
          [=](double t) { return Vec2(side * w * t, y0 - 0.015 - d * std::sin(PI * t)); },
          [](double t) { return 0.011 * (0.6 + 0.4 * std::sin(PI * t)) + 0.004; }, 12, dark));
    }
    // The short upright line ends at y0 - 0.015, exactly where the two arcs meet.
    s.append(band2d([=](double t) { return Vec2(0, y0 + 0.05 - 0.065 * t); },
                    [](double) { return 0.009; }, 4, dark));
  } else if (key == "grin") {
    open_mouth(0.12, 0.095, 0.012, true);
  } else if (key == "open") {
    open_mouth(0.1, 0.13, -0.01, false);
  } else if (key == "wide") {
    open_mouth(0.165, 0.14, 0.018, true);
  } else if (key == "o") {
    s.append(disc2d({0, y0 - 0.06}, {0.055, 0.065}, 20, dark));
    s.append(disc2d({0, y0 - 0.09}, {0.032, 0.02}, 12, pink));
  } else if (key == "happy_soft") {
    open_mouth(0.085, 0.085, 0.008, false);
  }
  // Drawn about the mouth's top centre, then scaled up from there.
  for (Vec2& p : s.points) p = Vec2(p.x * 1.2, y0 + (p.y - y0) * 1.2);
  return s;
}

void Builder::face_parts() {
  // Base files get no lenses and no mouth layers.
  if (!hero_class()) return;
  // Atlas lenses: a sheet over each eye with the atlas frame mapped on it.
  for (int s : {-1, 1}) {
    // The lenses cover x from 0.06 to 0.48 on their side, so they leave a gap of 0.12 between the
    // eyes.
    Vec2 c(s * EYE_AT.x, EYE_AT.y - 0.01);
    Vec2 half(0.21, 0.245);
    Shape2D q = quad_grid2d(c - half, c + half, 10, 10, fixed("ffffff"));
    add(s < 0 ? "eyeLensL" : "eyeLensR", lay_on(q, _head, 0.012));
  }
  if (_hero.seated_face) {
    // Each key must have a branch in mouth_shape(), which returns an empty shape for a name it
    // does not know.
    for (const char* key : {"smile", "grin", "open", "wide", "o", "card_soft", "happy_soft"}) {
      Shape2D shape = mouth_shape(key);
      // Dark shapes first, the tongue and teeth a hair in front.
      PartMesh layer = lay_on(shape, _head, 0.006);
      for (size_t i = 0; i < layer.positions.size(); ++i) {
        const Color& c = layer.paints[i].rgb;
        // The mouth shapes overlap in the same plane, so without this push along the normal the
        // tongue and teeth would fight with the dark cavity for depth.
        if (!(c == Color::hex(MOUTH))) layer.positions[i] += layer.normals[i] * 0.003;
      }
      add(std::string("face_") + key, std::move(layer));
    }
  }
}

// ---- clothes ----------------------------------------------------------------------------------

void Builder::clothes() {
  Paint cl = cloth();
  // Snug over the chest, so details laid at the body's front depth show on the cloth.
  PartMesh shirt = wrap(
      _body, 1.24, 0.5, 0.0,
      [](double y, double th) {
        // At the front, cos(th) = 1 leaves 0.014 of slack and the back gets 0.034. The smoothstep
        // has its edges in falling order, so its share grows towards the hem.
        return 0.014 + 0.02 * (1 - std::cos(th)) / 2 + 0.045 * engine::smoothstep(0.78, 0.5, y);
      },
      16, 40, cl);
  // The pocket and vest below are laid on this surface, so it has to be filled first.
  _shirt.add(shirt);
  add("shirt", shirt);

  PartMesh sleeve =
      sweep([](double t) { return Vec3(-0.035 * t, 0.08 - 0.3 * t, 0.02 * t); },
            [](double t) { return Vec2(0.175, 0.175) * (1 + 0.06 * t) * round_ends(t, 0.25); }, 12,
            20, solid(cl));
  add("sleeveL", sleeve);
  add("sleeveR", sleeve.mirrored_x());

  // Zero margin puts the panel right on the shirt; its thickness alone makes it stand out.
  add("pocket",
      wrap_panel(
          _shirt, -0.34, 0.34, 0.61, 0.77, [](double, double) { return 0.0; }, 0.022, cloth(0.9)));

  PartMesh vest;
  for (int s : {-1, 1}) {
    double a0 = s * 0.2, a1 = s * 0.75;
    // min and max keep the angle rising with u on both sides, so the two panels have the same
    // orientation.
    vest.append(wrap_panel(
        _shirt, std::min(a0, a1), std::max(a0, a1), 0.55, 1.05, [](double, double) { return 0.0; },
        0.03, cl));
  }
  add("vestPanels", std::move(vest));

  // v = 0 is the lower edge, so the panel hangs 0.12 off the body at the hem and 0.05 at the top.
  auto flare = [](double, double v) { return 0.05 + 0.07 * (1 - v); };
  add("coatTails", wrap_panel(_body, PI - 1.1, PI + 1.1, 0.3, 0.85, flare, 0.035, cl, 14, 10));
  PartMesh coat_front;
  for (int s : {-1, 1}) {
    double a0 = s * 0.25, a1 = s * 1.2;
    coat_front.append(
        wrap_panel(_body, std::min(a0, a1), std::max(a0, a1), 0.3, 0.8, flare, 0.035, cl));
  }
  add("coatFront", std::move(coat_front));

  // The slack grows downwards, from 0.02 at the waist to 0.041 at the hem.
  PartMesh shorts = wrap(
      _body, 0.72, 0.3, 0.0, [](double y, double) { return 0.02 + 0.05 * (0.72 - y); }, 10, 40, cl);
  Surface shorts_surf;
  shorts_surf.add(shorts);
  add("shorts", shorts);
  PartMesh stripe;
  for (int s : {-1, 1}) {
    // Angles of ±PI / 2 are the outer sides of the hips.
    stripe.append(wrap_panel(
        shorts_surf, s * PI / 2 - 0.1, s * PI / 2 + 0.1, 0.36, 0.66,
        [](double, double) { return 0.0; }, 0.012, cl, 4, 10));
  }
  add("shortsStripe", std::move(stripe));

  PartMesh pant =
      sweep([](double t) { return Vec3(0, 0.2 - 0.33 * t, 0.01 * t); },
            [](double t) { return Vec2(0.165, 0.165) * (1 + 0.05 * t) * round_ends(t, 0.2); }, 12,
            20, solid(cl));
  add("pantL", pant);
  add("pantR", pant.mirrored_x());

  add("cape", wrap_panel(
                  _body, PI - 1.0, PI + 1.0, 0.34, 1.18,
                  [](double, double v) { return 0.06 + 0.08 * (1 - v); }, 0.03, cl, 14, 12));

  // Depth of the back as a positive number. The probe looks along -z, and a miss counts as 0.37.
  double back = -(_body.outer({0, 0.88, 0}, {0, 0, -1})
                      .value_or(std::make_pair(Vec3(0, 0, -0.37), Vec3()))
                      .first.z);
  // The box is 0.19 deep on either side of its centre but only 0.18 behind the back, so it sinks
  // in by 0.01 and shows no gap.
  PartMesh crate = rounded_box({0, 0.88, -back - 0.18}, {0.36, 0.28, 0.19}, 0.2, 12, 24, solid(cl));
  for (int i = -1; i <= 1; ++i) {
    // The slats are slightly wider and deeper than the box, which makes them stand out on its
    // faces.
    crate.append(rounded_box({0.0, 0.88 + 0.17 * i, -back - 0.18}, {0.375, 0.035, 0.2}, 0.3, 8, 16,
                             solid(cloth(0.78))));
  }
  add("crate", std::move(crate));

  // Hats and face parts in the head frame.
  add("capBill", thick_sheet(
                     12, 6,
                     [&](double u, double v) {
                       // Centred on PI, so the bill sticks out at the back of the head and spans
                       // 0.75 radians to either side.
                       double th = PI + (u - 0.5) * 1.5;
                       auto hit = _head.outer({0, 0.36, 0}, dir_xz(th));
                       Vec3 p = hit ? hit->first : Vec3(0, 0.36, -0.5);
                       Vec3 out = dir_xz(th);
                       // The free edge reaches 0.42 in the middle and 0.189 at the ends, which
                       // rounds the outline.
                       double reach = 0.42 * v * (1 - 0.55 * std::pow(2 * u - 1, 2));
                       // The sheet starts 0.06 inside the head to hide the joint and drops by 0.12
                       // towards its free edge.
                       return std::make_pair(p - out * 0.06 + out * reach + Vec3(0, -0.12 * v, 0),
                                             Vec3(0, 1, 0));
                     },
                     [](double, double) { return 0.045; }, solid(cl)));

  PartMesh parcel = rounded_box({0, 0.66, -0.04}, {0.69, 0.3, 0.54}, 0.18, 14, 28, solid(cl));
  add("parcel", std::move(parcel));
  PartMesh flaps;
  for (int s : {-1, 1}) {
    PartMesh f = rounded_box({0, 0, 0}, {0.18, 0.022, 0.5}, 0.3, 8, 16, solid(cloth(0.88)));
    // The turn is applied first, about the flap's own centre, and the shift after it. The outer
    // edges rise, so the flaps stand open.
    f.transform(at({s * 0.64, 1.02, -0.04}) * rot_z(s * 0.55));
    flaps.append(f);
  }
  add("parcelFlaps", std::move(flaps));
  // The parcel's top is at 0.96 and this strip spans 0.948 to 0.988, so it is partly embedded and
  // still visible.
  PartMesh tape = rounded_box({0, 0.968, -0.04}, {0.71, 0.02, 0.11}, 0.3, 8, 20, solid(cl));
  tape.append(rounded_box({0, 0.7, 0.505}, {0.11, 0.28, 0.02}, 0.3, 8, 12, solid(cl)));
  add("parcelTape", std::move(tape));

  // Covers the +x eye and floats 0.07 off the head because of the lift.
  add("visor", patch(_head, {EYE_AT.x + 0.02, EYE_AT.y + 0.02, 0}, {0.2, 0, 1}, {0.21, 0.12}, 0,
                     0.03, cl, false, 0.07));

  PartMesh bandage;
  for (int s : {-1, 1}) {
    // The two strips cross. Lifts of 0.004 and 0.012 put the second one above the first, whose
    // middle is 0.012 high.
    bandage.append(patch(_head, {BANDAGE_AT.x + 0.03, BANDAGE_AT.y - 0.1, 0}, dir_xz(0.85),
                         {0.11, 0.032}, s * 0.6, 0.008, fixed("f7e1c0"), false,
                         0.004 + 0.004 * (s + 1)));
  }
  add("face_bandage", std::move(bandage));
}

// ---- signature parts
// -----------------------------------------------------------------------------

void Builder::signature() {
  // Signature parts exist in hero class files and are chosen by name, not by species.
  if (!hero_class()) return;
  const std::string name = _hero.name;
  if (name == "Dizo" || name == "Kiko") {
    Paint red = fixed(name == "Dizo" ? "e8433f" : "d63a3a");
    PartMesh scarf = loop_sweep(
        [&](double u) {
          double th = TAU * u;
          // Follows the body at shoulder height, 0.05 outside it; the ellipse below stands in
          // where the probe misses.
          auto hit = _body.outer({0, 1.0, 0}, dir_xz(th));
          Vec3 p = hit ? hit->first : Vec3(std::sin(th) * 0.43, 1.0, std::cos(th) * 0.35);
          return p + dir_xz(th) * 0.05;
        },
        [](double) { return Vec2(0.06, 0.075); }, 40, 12, {0, 1, 0}, solid(red));
    // One depth, taken near the middle of the hanging end, serves its whole length; the 0.07 to
    // 0.04 added to it keeps the cloth in front of the chest.
    double fz = _body.front_z(-0.17, 0.8).value_or(0.36);
    scarf.append(sweep(
        [&](double t) { return Vec3(-0.16 - 0.06 * t, 1.0 - 0.38 * t, fz + 0.07 - 0.03 * t); },
        [](double t) { return Vec2(0.075, 0.028) * round_ends(t, 0.1); }, 12, 12, solid(red),
        {0, 0, 1}));
    add("sig_scarf", std::move(scarf));
  }
  if (name == "Dizo" || name == "Momo" || name == "Pao") {
    PartMesh pads;
    Vec3 paw(-0.075, -0.40, 0.05);
    // The paw radius is 0.13 and the pad reaches 0.135 in front of the paw centre, so a thin
    // cushion shows.
    pads.append(
        ellipsoid(paw + Vec3(0, -0.035, 0.105), {0.055, 0.045, 0.03}, 10, 14, solid(fixed(PAD))));
    for (int i = -1; i <= 1; ++i) {
      pads.append(ellipsoid(paw + Vec3(0.045 * i, 0.03 - 0.008 * std::abs(i), 0.11),
                            {0.022, 0.022, 0.02}, 8, 10, solid(fixed(PAD))));
    }
    add("sig_padsL", pads);
    add("sig_padsR", pads.mirrored_x());
  }
  if (name == "Momo") {
    Paint red = fixed("e8433f");
    PartMesh band = loop_sweep(
        [&](double u) {
          double th = TAU * u;
          // Level with the crown in front, lower at the back.
          double y = 0.43 - 0.12 * (1 - std::cos(th)) / 2;
          auto hit = _head.outer({0, y, 0}, dir_xz(th));
          Vec3 p = hit ? hit->first : Vec3(std::sin(th) * 0.6, y, std::cos(th) * 0.4);
          return p + (hit ? hit->second : dir_xz(th)) * 0.012;
        },
        [](double) { return Vec2(0.026, 0.06); }, 48, 10, {0, 1, 0}, solid(red));
    for (int s : {-1, 1}) {
      PartMesh bow = ellipsoid({0, 0, 0}, {0.13, 0.075, 0.05}, 10, 14, solid(red));
      // The lobes tilt in opposite directions around the white knot, which is added afterwards at
      // their midpoint.
      bow.transform(at({0.48 + s * 0.1, 0.36 + s * 0.02, -0.38}) * rot_z(s * 0.5));
      band.append(bow);
    }
    band.append(ellipsoid({0.48, 0.36, -0.38}, {0.05, 0.05, 0.05}, 8, 12, solid(fixed("ffffff"))));
    add("sig_headband", std::move(band));
  }
  if (name == "Boba") {
    Paint leather = fixed("6b4a30");
    // A dome over the crown: the outer face down to the rim, a rounded lip, then back up inside.
    const double rim = 0.92;
    // One closed shell forms both faces: v = 0 is the crown outside, v = 0.5 the lip and v = 1 the
    // crown inside.
    PartMesh cap = grid_shell(
        36, 48,
        [&](double u, double v) {
          double th = TAU * u;
          double q = std::min(v, 1 - v) / 0.5;  // 0 at the poles, 1 at the lip
          bool outer = v <= 0.5;
          // The angle from the vertical eases out to `rim` and stays there once q passes 0.926, so
          // the last rows are free to form the lip.
          double ph = rim * std::sin(0.5 * PI * std::min(1.0, q * 1.08));
          Vec3 d(std::sin(ph) * std::sin(th), std::cos(ph), std::sin(ph) * std::cos(th));
          auto hit = _head.outer({0, 0, 0}, d);
          Vec3 p = hit ? hit->first : d * 0.6;
          double lip = q > 0.93 ? (q - 0.93) / 0.07 : 0;  // the lip turns inward
          // Outer and inner faces run 0.035 above and 0.06 below the head surface. At q = 1 both
          // formulas give -0.015, so they meet without a step.
          double off = outer ? 0.035 - 0.05 * lip * lip : -0.06 + 0.045 * lip;
          return p + d * off;
        },
        [&](Vec3, double, double) { return leather; });
    for (int s : {-1, 1}) {
      cap.append(patch(_head, {s * 0.6, -0.12, -0.05}, dir_xz(s * 1.45), {0.13, 0.2}, 0, 0.03,
                       leather, true, 0.02));
    }
    for (int s : {-1, 1}) {
      Vec3 g(s * 0.2, 0.5, 0);
      // The goggles are placed from the head's depth, not the cap's, so their 0.06 and 0.05
      // offsets have to clear the cap as well.
      double gz = _head.front_z(g.x, g.y).value_or(0.3);
      PartMesh rim = loop_sweep(
          [&](double u) {
            double a = TAU * u;
            return Vec3(g.x + 0.11 * std::cos(a), g.y + 0.1 * std::sin(a), gz + 0.06);
          },
          [](double) { return Vec2(0.028, 0.028); }, 24, 10, {0, 0, 1}, solid(fixed("4a3426")));
      cap.append(rim);
      cap.append(
          ellipsoid({g.x, g.y, gz + 0.05}, {0.1, 0.09, 0.035}, 10, 16, solid(fixed("5fd6e6"))));
    }
    add("sig_cap", std::move(cap));
  }
}

// ---- anchors ------------------------------------------------------------------------------------

double round4(double v) {
  // Cuts anchors to four decimals, so 0.43217 is stored as 0.4322.
  return std::round(v * 10000.0) / 10000.0;
}

// Runs last because it reads the finished _head and _body surfaces. The depths let simple shapes
// be set on the baked head without probing its mesh.
void Builder::measure() {
  Json& a = _file.anchors;
  a = Json::object();
  if (hero_class()) {
    a["cp21c_atlas"] = _hero.atlas;
    // Written for true alone; readers have to take an absent key as false.
    if (_hero.right_open) a["cp21c_right_open"] = true;
    Color brow = Color::hex(_hero.fur).darkened(0.55);
    // These two have nearly white fur, and darkening it would not give a strong brow, so a fixed
    // colour replaces it.
    if (is("panda") || is("bunny")) brow = Color::hex("4a3a44");
    double bz = _head.front_z(EYE_AT.x, 0.31).value_or(0.4);
    a["cp21c_r1_brow"] =
        Json::array({round4(EYE_AT.x), 0.31, round4(bz + 0.01), 0.2, 0.055, brow.to_hex()});
  }
  a["iris"] = _hero.iris;
  // Front depth at a face point, with 0.45 as the value for a miss.
  auto fz = [&](Vec2 p) { return round4(_head.front_z(p.x, p.y).value_or(0.45)); };
  a["eye_z"] = fz(EYE_AT);
  a["brow_z"] = fz(BROW_AT);
  a["mouth_z"] = fz(MOUTH_AT);
  a["goggle_z"] = fz(GOGGLE_AT);
  auto rx = [&](double y) {
    auto hit = _head.outer({0, y, 0}, {1, 0, 0});
    return round4(hit ? hit->first.x : 0.6);
  };
  a["head_rx_042"] = rx(0.42);
  a["head_rx_m036"] = rx(-0.36);
  a["bandage_z"] = fz(BANDAGE_AT);
  a["chest_z"] = round4(_body.front_z(0, CHEST_Y).value_or(0.42));
  Json ys = Json::array(), zs = Json::array();
  // Samples the belly profile from y = 0.3 to 1.3 in steps of 0.05.
  for (int i = 0; i <= 20; ++i) {
    double y = 0.3 + 0.05 * i;
    auto z = _body.front_z(0, y);
    // A miss is dropped from both lists, so equal indices still belong together. The body ends
    // near y = 1.27, so the sample at 1.3 is left out.
    if (!z) continue;
    ys.push_back(round4(y));
    zs.push_back(round4(*z));
  }
  a["front_y"] = ys;
  a["front_z"] = zs;
  // The cat gets no ear anchors, as ear_parts() sets none for it.
  if (!is("cat")) {
    a["ear_pivot"] = Json::array({_ear_pivot.x, _ear_pivot.y, _ear_pivot.z});
    a["ear_rot"] = _ear_rot;
    if (is("bunny") && hero_class()) a["ear_tip_y"] = _ear_tip_y;
  }
}

// The order matters: body and head come before whatever is laid on them, clothes follow the head
// because hats probe it, and measuring closes the run.
BakedFile Builder::build() {
  _file.path = std::string("data/models/") + (hero_class() ? _hero.class_file : _hero.base_file);
  _file.base_fur = _hero.fur;
  _file.base_cream = _hero.cream;
  body_parts();
  head_parts();
  ear_parts();
  limb_parts();
  tail_part();
  face_parts();
  clothes();
  signature();
  measure();
  // _file is a member, so without the move it would be copied. It is emptied by this, so a builder
  // is good for one build.
  return std::move(_file);
}

}  // namespace

const std::vector<HeroDef>& heroes() {
  // The table is filled during static initialisation, so do not call this from a static
  // initialiser in another source file.
  return HEROES;
}

// Linear search that returns the first match, or null if there is none. The pointer refers into
// `parts` and is invalid once that vector reallocates.
const BakedPart* BakedFile::find(const std::string& name) const {
  for (const BakedPart& p : parts) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// Uses a fresh builder for each file, so no surface or ear value carries over from one to the
// next.
BakedFile build_hero_file(const HeroDef& hero, FileKind kind) {
  return Builder(hero, kind).build();
}

}  // namespace hero_gen
