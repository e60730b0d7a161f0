/*
 * Draws decoded parts into an image on the CPU. Vertices go from part space to the rest pose, then
 * through a pinhole camera to pixels, and triangles are filled against a depth buffer at twice the
 * output size before being averaged down. The single-point projection shares the same camera code,
 * so tests can compare a model position with a rendered pixel.
 */
#include "tests/tools/hero_mesh_gen/preview.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/math/basis.hpp"

namespace hero_test {

using engine::Color;
using engine::Transform3D;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr int SS = 2;          // supersampling per axis
constexpr double FOCAL = 2.6;  // focal length in picture heights

struct Camera {
  Transform3D view;  // model to camera (camera looks along -z)
  double scale, cx, cy;
};

// Yaw 0 puts the eye on the +z side, slightly above the target. The direction is normalized before
// scaling, so the eye is exactly o.distance away at every yaw.
Camera make_camera(const PreviewOptions& o, int w, int h) {
  Vec3 eye = o.target + Vec3(std::sin(o.yaw), 0.18, std::cos(o.yaw)).normalized() * o.distance;
  Camera c;
  c.view = Transform3D::looking_at(eye, o.target).affine_inverse();
  // With h = 640 the scale is 832, so one unit at depth 5.4 spans about 154 pixels. Both axes use
  // the height, which keeps pixels square.
  c.scale = FOCAL * h / 2.0;
  c.cx = w / 2.0;
  c.cy = h / 2.0;
  return c;
}

// Returns pixel x and y plus the depth, positive in front of the camera. Rows grow downwards,
// hence the minus on y. Points must not lie in the camera plane, as z is a divisor.
Vec3 project(const Camera& c, Vec3 p) {
  Vec3 q = c.view.xform(p);
  double z = -q.z;
  return {c.cx + c.scale * q.x / z, c.cy - c.scale * q.y / z, z};
}

// The atlas has three columns and two rows: frame 5 is column 2, row 1. The min keeps uv = 1
// inside its own cell instead of reading the next one.
Color sample_atlas(const engine::Image& img, int frame, Vec2 uv) {
  double u = std::clamp(uv.x, 0.0, 1.0), v = std::clamp(uv.y, 0.0, 1.0);
  int cell_w = img.width / 3, cell_h = img.height / 2;
  int x = (frame % 3) * cell_w + std::min(cell_w - 1, static_cast<int>(u * cell_w));
  int y = (frame / 3) * cell_h + std::min(cell_h - 1, static_cast<int>(v * cell_h));
  return img.get_pixel(x, y);
}

}  // namespace

// Works at output size, not the supersampled size, so the result compares directly with pixels of
// the finished picture.
Vec2 preview_point(const PreviewOptions& o, Vec3 p) {
  Camera c = make_camera(o, o.width, o.height);
  Vec3 q = project(c, p);
  return {q.x, q.y};
}

engine::Image render_preview(const DecodedFile& f, const PreviewOptions& o) {
  int W = o.width * SS, H = o.height * SS;
  Camera cam = make_camera(o, W, H);
  Vec3 eye = cam.view.affine_inverse().origin;
  std::vector<double> depth(static_cast<size_t>(W) * H, std::numeric_limits<double>::infinity());
  std::vector<Color> px(static_cast<size_t>(W) * H, Color(0, 0, 0, 0));
  const Vec3 sun = Vec3(-0.45, 0.75, 0.55).normalized();
  for (const DecodedPart& part : f.parts) {
    if (!o.parts.count(part.name)) continue;
    Transform3D xf = rest_transform(f, part.name, o.cat_ears);
    // The inverse transpose keeps normals perpendicular to the surface when the rest transform
    // scales axes unequally.
    engine::Basis nb = xf.basis.inverse().transposed();
    bool lens = part.name.rfind("eyeLens", 0) == 0;
    bool layer = part.name.rfind("face_", 0) == 0 && part.name != "face_bandage";
    int frame = part.name == "eyeLensR" ? o.frame_right : o.frame_left;
    std::vector<Vec3> wp(part.positions.size()), sp(part.positions.size()),
        wn(part.positions.size());
    for (size_t k = 0; k < part.positions.size(); ++k) {
      wp[k] = xf.xform(part.positions[k]);
      wn[k] = nb.xform(part.normals[k]).normalized();
      sp[k] = project(cam, wp[k]);
    }
    for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
      int ia = part.indices[t], ib = part.indices[t + 1], ic = part.indices[t + 2];
      Vec3 fn = (wp[ib] - wp[ia]).cross(wp[ic] - wp[ia]);
      // Clockwise fronts: the right-handed normal of a front face points away from the viewer.
      if (o.cull && fn.dot(eye - wp[ia]) > 0) continue;
      Vec3 a = sp[ia], b = sp[ib], c = sp[ic];
      double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      // Triangles seen edge-on cover no pixels, and the weights below divide by the area.
      if (std::abs(area) < 1e-12) continue;
      int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
      int x1 = std::min(W - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
      int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
      int y1 = std::min(H - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
          double qx = x + 0.5, qy = y + 0.5;
          // Dividing by the signed area makes the weights positive inside for either winding, so
          // back faces fill too when culling is off.
          double w0 = ((b.x - qx) * (c.y - qy) - (b.y - qy) * (c.x - qx)) / area;
          double w1 = ((c.x - qx) * (a.y - qy) - (c.y - qy) * (a.x - qx)) / area;
          double w2 = 1 - w0 - w1;
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          double z = w0 * a.z + w1 * b.z + w2 * c.z;
          size_t at = static_cast<size_t>(y) * W + x;
          // Sheets on a surface win ties against it.
          double bias = (lens || layer) ? 0.004 : 0.0;
          if (z - bias >= depth[at]) continue;
          Color col;
          if (lens) {
            if (!o.atlas || part.uvs.empty()) continue;
            Vec2 uv = part.uvs[ia] * w0 + part.uvs[ib] * w1 + part.uvs[ic] * w2;
            col = sample_atlas(*o.atlas, frame, uv);
            // Rejected before the depth write, so the surface behind a cut-out texel stays
            // visible.
            if (col.a < 0.42) continue;
            col.a = 1;
          } else {
            auto ch = [&](int k) {
              return part.colors[ia][k] * w0 + part.colors[ib][k] * w1 + part.colors[ic][k] * w2;
            };
            Color base(ch(0), ch(1), ch(2));
            if (layer) {
              col = base;
            } else {
              Vec3 n = (wn[ia] * w0 + wn[ib] * w1 + wn[ic] * w2).normalized();
              Vec3 p = wp[ia] * w0 + wp[ib] * w1 + wp[ic] * w2;
              Vec3 v = (eye - p).normalized();
              // Back faces are lit as if facing the viewer.
              if (n.dot(v) < 0) n = -n;
              // Gives 1.04 facing the sun, 0.42 side-on and 0.60 facing away, so the shaded side
              // still shows form.
              double lit =
                  0.42 + 0.62 * std::max(0.0, n.dot(sun)) + 0.18 * std::max(0.0, -n.dot(sun));
              double rim = 0.18 * std::pow(1 - std::max(0.0, n.dot(v)), 3);
              col = Color(std::min(1.0, base.r * lit + rim), std::min(1.0, base.g * lit + rim),
                          std::min(1.0, base.b * lit + rim));
            }
          }
          // Stores the depth without the bias, so part order matters: a sheet at 5.003 covers a
          // surface already drawn at 5.000, but that surface drawn later would cover the sheet.
          depth[at] = z;
          px[at] = col;
        }
      }
    }
  }
  engine::Image out(o.width, o.height, Color(0, 0, 0, 0));
  for (int y = 0; y < o.height; ++y) {
    for (int x = 0; x < o.width; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < SS; ++sy) {
        for (int sx = 0; sx < SS; ++sx) {
          const Color& c = px[static_cast<size_t>(y * SS + sy) * W + (x * SS + sx)];
          // Weighting by alpha keeps empty samples from darkening edges: one red sample in four
          // gives full red at alpha 0.25.
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      if (a > 0) out.set_pixel(x, y, Color(r / a, g / a, b / a, a / (SS * SS)));
    }
  }
  return out;
}

}  // namespace hero_test
