/*
 * Draws a 3D scene into a render target with one OpenGL shader program, shading with up to four
 * directional lights in a single pass. Each render() call clears the target, uploads the camera,
 * light and environment uniforms, sorts surfaces into opaque and blended lists, and sends both
 * through Impl::draw(). Meshes and pictures are copied to the GPU on first use and kept in caches
 * stamped with the frame number, which a periodic purge uses to drop idle entries. Material state
 * is skipped when consecutive draws share a material, so the order of draws affects cost as well
 * as the image. Construction, rendering and destruction all issue GL calls and need a suitable
 * context to be current.
 */
#include "engine/render3d/forward_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

namespace engine {

namespace {

// Locations 0 to 3 must match the vertex layout set up in gpu_mesh(), and 4 to 7 the instance
// layout in draw(). Instance data arrives as three matrix rows, which the shader regroups into
// columns; u_model is applied after the instance transform, so instances live in the item's space.
// The billboard branch reads the rows of the view rotation, which are the camera's axes in world
// space as long as the camera basis is orthonormal.
const char* VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec4 a_inst0;
layout(location = 5) in vec4 a_inst1;
layout(location = 6) in vec4 a_inst2;
layout(location = 7) in vec4 a_inst_color;
uniform mat4 u_model;
uniform mat3 u_normal_mat;
uniform mat4 u_view_proj;
uniform bool u_instanced;
uniform bool u_billboard;
uniform mat4 u_view;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
void main() {
  mat4 model = u_model;
  mat3 nmat = u_normal_mat;
  vec4 col = a_color;
  if (u_instanced) {
    mat4 inst = mat4(vec4(a_inst0.x, a_inst1.x, a_inst2.x, 0.0), vec4(a_inst0.y, a_inst1.y, a_inst2.y, 0.0),
                     vec4(a_inst0.z, a_inst1.z, a_inst2.z, 0.0), vec4(a_inst0.w, a_inst1.w, a_inst2.w, 1.0));
    model = u_model * inst;
    nmat = transpose(inverse(mat3(model)));
    col *= a_inst_color;
  }
  vec4 w;
  if (u_billboard) {
    // Keep the model's origin and scale, face the camera: the view's axes replace the rotation.
    vec3 cam_x = vec3(u_view[0][0], u_view[1][0], u_view[2][0]);
    vec3 cam_y = vec3(u_view[0][1], u_view[1][1], u_view[2][1]);
    vec3 cam_z = vec3(u_view[0][2], u_view[1][2], u_view[2][2]);
    vec3 s = vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
    w = vec4(model[3].xyz + cam_x * a_pos.x * s.x + cam_y * a_pos.y * s.y + cam_z * a_pos.z * s.z, 1.0);
    nmat = mat3(cam_x, cam_y, cam_z);
  } else {
    w = model * vec4(a_pos, 1.0);
  }
  v_world = w.xyz;
  v_normal = nmat * a_normal;
  v_color = col;
  v_uv = a_uv;
  gl_Position = u_view_proj * w;
}
)";

// Lighting, fog and tone mapping work on linear colour; the result is then encoded to sRGB and
// multiplied by alpha, as the blend function in render() expects. Blended surfaces keep highlights
// at full strength: with alpha 0.5, colour 0.4 and a grey highlight of 0.3, the premultiplied
// value is 0.5, alpha rises to 0.8 and the straight colour becomes 0.625. Fog with density 0.1 at
// distance 10 covers 1 - exp(-1), about 63 percent. Dividing by filmic(white) maps an input equal
// to the white point to 1.
const char* FRAGMENT_SHADER = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
uniform vec4 u_albedo;
uniform bool u_vertex_color;
uniform bool u_use_texture;
uniform sampler2D u_tex;
uniform bool u_triplanar;
uniform vec3 u_uv_scale;
uniform vec2 u_uv_offset;
uniform float u_tri_sharpness;
uniform bool u_unshaded;
uniform float u_roughness;
uniform float u_metallic;
uniform float u_specular;
uniform bool u_rim_enabled;
uniform float u_rim;
uniform float u_rim_tint;
uniform vec3 u_emission;
uniform int u_alpha_mode;
uniform float u_alpha_scissor;
uniform int u_light_count;
uniform vec3 u_light_dir[4];
uniform vec3 u_light_color[4];
uniform vec3 u_ambient;
uniform vec3 u_cam_pos;
uniform vec3 u_cam_forward;
uniform bool u_ortho;
uniform bool u_fog;
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform int u_tonemap;
uniform float u_exposure;
uniform float u_white;
out vec4 o_color;

vec3 to_linear(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 to_srgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
vec3 filmic(vec3 x) {
  // A rational fit of a filmic S-curve, normalised by the white point.
  vec3 n = x * (2.51 * x + 0.03);
  vec3 d = x * (2.43 * x + 0.59) + 0.14;
  return n / d;
}

void main() {
  vec4 base = u_albedo;
  if (u_vertex_color) base *= vec4(to_linear(v_color.rgb), u_alpha_mode == 0 ? 1.0 : v_color.a);
  if (u_use_texture) {
    vec4 t;
    if (u_triplanar) {
      vec3 q = v_world * u_uv_scale;
      vec3 w = pow(abs(normalize(v_normal)), vec3(u_tri_sharpness));
      w /= max(w.x + w.y + w.z, 1e-5);
      t = texture(u_tex, vec2(q.z, -q.y) + u_uv_offset) * w.x + texture(u_tex, vec2(q.x, q.z) + u_uv_offset) * w.y +
          texture(u_tex, vec2(q.x, -q.y) + u_uv_offset) * w.z;
    } else {
      t = texture(u_tex, v_uv * u_uv_scale.xy + u_uv_offset);
    }
    base *= t;
  }
  if (u_alpha_mode == 1 && base.a < u_alpha_scissor) discard;
  vec3 color;
  vec3 highlight = vec3(0.0);  // reflected light: not dimmed by a blended surface's transparency
  if (u_unshaded) {
    color = base.rgb;
  } else {
    vec3 N = normalize(v_normal);
    if (!gl_FrontFacing) N = -N;
    vec3 V = u_ortho ? -u_cam_forward : normalize(u_cam_pos - v_world);
    float NdotV = max(dot(N, V), 1e-4);
    float rough = clamp(u_roughness, 0.045, 1.0);
    float a = rough * rough;
    float a2 = a * a;
    vec3 diffuse_color = base.rgb * (1.0 - u_metallic);
    vec3 f0 = mix(vec3(0.16 * u_specular * u_specular), base.rgb, u_metallic);
    vec3 diffuse = u_ambient * diffuse_color;
    // No environment map: a dim ambient sheen stands in for reflected surroundings.
    vec3 spec = u_ambient * f0 * (1.0 - 0.7 * rough);
    vec3 rim = vec3(0.0);
    float rim_shape = u_rim_enabled ? pow(1.0 - NdotV, max(1.0, (1.0 - rough) * 16.0)) * u_rim : 0.0;
    vec3 rim_color = mix(vec3(1.0), base.rgb, u_rim_tint);
    for (int i = 0; i < u_light_count; ++i) {
      vec3 L = -u_light_dir[i];
      float NdotL = dot(N, L);
      float nl = max(NdotL, 0.0);
      diffuse += diffuse_color * u_light_color[i] * nl;
      if (nl > 0.0) {
        vec3 H = normalize(L + V);
        float NdotH = max(dot(N, H), 0.0);
        float LdotH = max(dot(L, H), 0.0);
        float dd = NdotH * NdotH * (a2 - 1.0) + 1.0;
        float D = a2 / (3.14159265 * dd * dd);
        vec3 F = f0 + (1.0 - f0) * pow(1.0 - LdotH, 5.0);
        float k = a * 0.5;
        float vis = 0.25 / ((nl * (1.0 - k) + k) * (NdotV * (1.0 - k) + k));
        spec += D * vis * F * nl * u_light_color[i];
      }
      rim += rim_shape * rim_color * u_light_color[i] * (NdotL * 0.5 + 0.5);
    }
    color = diffuse + u_emission;
    highlight = spec + rim;
  }
  if (u_unshaded) color += u_emission;
  float alpha = u_alpha_mode == 2 ? clamp(base.a, 0.0, 1.0) : 1.0;
  if (alpha < 1.0) {
    // Glass-like: the highlight adds to the covered fraction, then back to a straight colour.
    vec3 premul = color * alpha + highlight;
    alpha = clamp(alpha + dot(highlight, vec3(0.2126, 0.7152, 0.0722)), alpha, 1.0);
    color = alpha > 0.0 ? premul / alpha : vec3(0.0);
  } else {
    color += highlight;
  }
  if (u_fog) {
    float f = 1.0 - exp(-u_fog_density * length(v_world - u_cam_pos));
    color = mix(color, u_fog_color, clamp(f, 0.0, 1.0));
  }
  color *= u_exposure;
  if (u_tonemap == 1) color = filmic(color) / filmic(vec3(max(u_white, 1e-3)));
  o_color = vec4(to_srgb(color) * alpha, alpha);
}
)";

// Mirrors to_linear() in the fragment shader, so colours sent as uniforms and vertex colours meet
// in the same space. An input of 0.5 becomes about 0.214.
double srgb_to_linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
// Alpha is left out because it is coverage, not an encoded light value; callers that need it pass
// it on unchanged.
Vec3 linear_rgb(const Color& c) { return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)}; }

// All surfaces of a mesh share one vertex and one index buffer, and a Range picks out each
// surface. There is no destructor: copying the struct copies only the GL names, and the objects
// live until purge_unused() or the renderer's destructor deletes them.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  struct Range {
    GLsizei count = 0;
    GLintptr offset = 0;  // bytes into the index buffer
  };
  std::vector<Range> surfaces;
  uint64_t last_used = 0;
};

// The weak pointer does not keep the picture alive. It tells whether the Image behind the cache
// key still exists, since a raw address can be taken over by a new object.
struct GpuTexture {
  std::weak_ptr<const Image> source;
  GLuint tex = 0;
  uint64_t last_used = 0;
};

// Column-major 4 × 4 of a transform.
void to_mat4(const Transform3D& t, float out[16]) {
  // Column c starts at out[c * 4], so the y of the third column lands in out[9]. The fourth
  // element is 0 for the basis columns and 1 for the origin, which makes translation act on points
  // but not on directions.
  for (int c = 0; c < 3; ++c) {
    Vec3 col = t.basis.column(c);
    out[c * 4 + 0] = static_cast<float>(col.x);
    out[c * 4 + 1] = static_cast<float>(col.y);
    out[c * 4 + 2] = static_cast<float>(col.z);
    out[c * 4 + 3] = 0.0f;
  }
  out[12] = static_cast<float>(t.origin.x);
  out[13] = static_cast<float>(t.origin.y);
  out[14] = static_cast<float>(t.origin.z);
  out[15] = 1.0f;
}

// Computes out = a * b for column-major matrices, so b is applied to a point first. Element out[c
// * 4 + r] is row r of a times column c of b; out[12], for example, sums a[0]*b[12], a[4]*b[13],
// a[8]*b[14] and a[12]*b[15]. The result must not overlap an input, because out is written while
// both are still being read.
void mul4(const double a[16], const double b[16], double out[16]) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = s;
    }
  }
}

}  // namespace

// Holds the GL objects and the caches. The methods that set uniforms assume render() has already
// made the program current.
struct ForwardRenderer3D::Impl {
  bool ok = false;
  std::string error;
  GLuint program = 0;
  std::unordered_map<const char*, GLint> uniforms;  // keyed by the literal's address
  // Compared by address only and never dereferenced. It is valid within one render() call, which
  // resets it at the start.
  const Material* last_material = nullptr;
  std::unordered_map<uint64_t, GpuMesh> meshes;
  std::unordered_map<const Image*, GpuTexture> textures;
  GLuint samplers[2][4] = {};  // [repeat][filter]
  GLuint instance_vbo = 0;
  std::vector<float> scratch;
  // Serves as the clock for both caches. It is raised before anything is drawn, so the first frame
  // stamps its entries with 1.
  uint64_t frame = 0;
  RenderStats3D stats;
  float view_f[16] = {};

  // Pass string literals only: a reused character buffer would keep its address while its text
  // changed, and would return the location of the earlier name. The same name at two addresses
  // merely costs a second lookup. A name the linker dropped yields -1, which is cached too and
  // which glUniform calls silently ignore.
  GLint u(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    GLint loc = glGetUniformLocation(program, name);
    uniforms.emplace(name, loc);
    return loc;
  }

  // Returns false with the GL log in error if a stage fails to compile or the program fails to
  // link. After a link failure the program name stays set, and the renderer's destructor deletes
  // it.
  bool build_program() {
    auto compile = [&](GLenum kind, const char* src) -> GLuint {
      GLuint s = glCreateShader(kind);
      glShaderSource(s, 1, &src, nullptr);
      glCompileShader(s);
      GLint okc = 0;
      glGetShaderiv(s, GL_COMPILE_STATUS, &okc);
      if (!okc) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
      }
      return s;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, VERTEX_SHADER);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
    if (!fs) {
      glDeleteShader(vs);
      return false;
    }
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The shaders are still attached, so GL only marks them for deletion and frees them together
    // with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
      char log[2048];
      glGetProgramInfoLog(program, sizeof log, nullptr, log);
      error = std::string("link: ") + log;
      return false;
    }
    return true;
  }

  // Builds one sampler per wrap and filter pair, so a single texture can be shared by materials
  // that sample it differently. The filter's enum value doubles as the array index here and in
  // apply_material(), so its values must stay within 0 to 3; another mode needs a wider array and
  // loop.
  void make_samplers() {
    for (int rep = 0; rep < 2; ++rep) {
      for (int f = 0; f < 4; ++f) {
        GLuint s;
        glGenSamplers(1, &s);
        GLint wrap = rep ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
        auto filter = static_cast<TextureFilter>(f);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR);
        // The mipmapped modes depend on the mip chain that gpu_texture() generates. Magnification
        // never uses mipmaps, which is why the setting above has just two outcomes.
        GLint min = filter == TextureFilter::Nearest  ? GL_NEAREST
                    : filter == TextureFilter::Linear ? GL_LINEAR
                                                      : GL_LINEAR_MIPMAP_LINEAR;
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, min);
        // Anisotropic filtering is an extension in this GL version; where it is absent, the mode
        // falls back to plain trilinear filtering.
        if (filter == TextureFilter::LinearMipmapAnisotropic && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
          glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8.0f);
        }
        samplers[rep][f] = s;
      }
    }
  }

  // Returns the cached copy or uploads the mesh on first use. The pointer stays valid while other
  // meshes are added, because unordered_map does not move its elements on a rehash; it ends when
  // purge_unused() erases the entry, which happens after the frame's draws.
  GpuMesh* gpu_mesh(const ArrayMesh& mesh) {
    auto it = meshes.find(mesh.id());
    if (it != meshes.end()) {
      it->second.last_used = frame;
      return &it->second;
    }
    GpuMesh g;
    g.last_used = frame;
    size_t verts = 0, idx = 0;
    for (int s = 0; s < mesh.surface_count(); ++s) {
      const MeshArrays& a = mesh.surface_arrays(s);
      verts += a.vertex_count();
      // A surface without indices is given one index per vertex below, so draw() can treat all
      // surfaces as indexed.
      idx += a.indices.empty() ? a.vertex_count() : a.indices.size();
    }
    std::vector<float> data;
    data.reserve(verts * 12);
    std::vector<uint32_t> indices;
    indices.reserve(idx);
    for (int s = 0; s < mesh.surface_count(); ++s) {
      const MeshArrays& a = mesh.surface_arrays(s);
      // Surface indices count from zero within their own surface and must be shifted to the shared
      // buffer. If the first surface has 24 vertices, index 0 of the second becomes 24.
      uint32_t base = static_cast<uint32_t>(data.size() / 12);
      for (size_t v = 0; v < a.vertex_count(); ++v) {
        const Vec3& p = a.positions[v];
        // Positions and normals need an entry for each vertex. Only colours and texture
        // coordinates have defaults: white, which leaves the albedo unchanged, and zero.
        const Vec3& n = a.normals[v];
        Color c = a.colors.empty() ? Color(1, 1, 1, 1) : a.colors[v];
        Vec2 t = a.uvs.empty() ? Vec2() : a.uvs[v];
        float row[12] = {float(p.x), float(p.y), float(p.z), float(n.x), float(n.y), float(n.z),
                         float(c.r), float(c.g), float(c.b), float(c.a), float(t.x), float(t.y)};
        data.insert(data.end(), row, row + 12);
      }
      GpuMesh::Range range;
      range.offset = static_cast<GLintptr>(indices.size() * sizeof(uint32_t));
      if (a.indices.empty()) {
        for (size_t v = 0; v < a.vertex_count(); ++v) indices.push_back(base + static_cast<uint32_t>(v));
      } else {
        for (uint32_t i : a.indices) indices.push_back(base + i);
      }
      // Counts the indices added since the offset was taken. With 36 indices already stored and 12
      // new ones, the offset is 144 bytes and the count is (192 - 144) / 4 = 12.
      range.count = static_cast<GLsizei>(indices.size() * sizeof(uint32_t) - range.offset) / sizeof(uint32_t);
      g.surfaces.push_back(range);
    }
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ebo);
    // The element buffer binding is recorded in the vertex array object, so it has to happen while
    // g.vao is bound; draw() then needs to bind only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(10 * sizeof(float)));
    glBindVertexArray(0);
    return &meshes.emplace(mesh.id(), g).first->second;
  }

  // Uploads a picture once and reuses it while the same Image object lives; a cache hit does not
  // compare pixels. The data must hold four bytes per pixel for the full width and height.
  GLuint gpu_texture(const std::shared_ptr<const Image>& img) {
    auto it = textures.find(img.get());
    if (it != textures.end() && !it->second.source.expired()) {
      it->second.last_used = frame;
      return it->second.tex;
    }
    if (it != textures.end()) {  // the address was reused by a new picture
      glDeleteTextures(1, &it->second.tex);
      textures.erase(it);
    }
    GpuTexture g;
    g.source = img;
    g.last_used = frame;
    glGenTextures(1, &g.tex);
    glBindTexture(GL_TEXTURE_2D, g.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The sRGB format makes the GPU decode texels to linear when sampling, so the shader
    // multiplies them into the albedo without converting. Alpha is stored as is.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img->pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    textures.emplace(img.get(), g);
    return g.tex;
  }

  void purge_unused() {
    // GPU copies of meshes and pictures not drawn for a while are dropped; ids are never reused.
    const uint64_t keep = 600;
    // Runs after the frame's draws, since it may delete what gpu_mesh() returned. An entry last
    // used in frame 1 survives the pass at frame 600, being 599 frames old, and goes at frame 720.
    // The unsigned subtraction cannot wrap, as last_used never exceeds frame.
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (frame - it->second.last_used > keep) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ebo);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      // A picture that no longer exists can't be drawn again, so its texture goes without waiting
      // out the idle period.
      if (it->second.source.expired() || frame - it->second.last_used > keep) {
        glDeleteTextures(1, &it->second.tex);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Sends a material's uniforms, texture, depth write and culling state. A repeated material
  // returns at once, so code running between draws must not disturb any of that state.
  void apply_material(const Material& m) {
    if (&m == last_material) return;
    last_material = &m;
    Vec3 alb = linear_rgb(m.albedo);
    glUniform4f(u("u_albedo"), float(alb.x), float(alb.y), float(alb.z), float(m.albedo.a));
    glUniform1i(u("u_vertex_color"), m.vertex_color_use_as_albedo);
    // A missing or empty picture falls back to the plain albedo colour; the shader then does not
    // sample unit 0, and whatever is bound there doesn't matter.
    bool textured = m.albedo_texture && !m.albedo_texture->pixels.empty() && m.albedo_texture->width > 0;
    glUniform1i(u("u_use_texture"), textured);
    if (textured) {
      glActiveTexture(GL_TEXTURE0);
      // The argument is evaluated before the bind. This matters on a first upload, because
      // gpu_texture() leaves texture 0 bound when it finishes.
      glBindTexture(GL_TEXTURE_2D, gpu_texture(m.albedo_texture));
      glBindSampler(0, samplers[m.texture_repeat ? 1 : 0][static_cast<int>(m.filter)]);
    }
    glUniform1i(u("u_triplanar"), m.uv1_triplanar);
    glUniform3f(u("u_uv_scale"), float(m.uv1_scale.x), float(m.uv1_scale.y), float(m.uv1_scale.z));
    glUniform2f(u("u_uv_offset"), float(m.uv1_offset.x), float(m.uv1_offset.y));
    glUniform1f(u("u_tri_sharpness"), float(m.uv1_triplanar_sharpness));
    glUniform1i(u("u_unshaded"), m.unshaded);
    glUniform1f(u("u_roughness"), float(m.roughness));
    glUniform1f(u("u_metallic"), float(m.metallic));
    glUniform1f(u("u_specular"), float(m.specular));
    glUniform1i(u("u_rim_enabled"), m.rim_enabled);
    glUniform1f(u("u_rim"), float(m.rim));
    glUniform1f(u("u_rim_tint"), float(m.rim_tint));
    Vec3 em = m.emission_enabled ? linear_rgb(m.emission) * m.emission_energy : Vec3();
    glUniform3f(u("u_emission"), float(em.x), float(em.y), float(em.z));
    // These numbers are the shader's u_alpha_mode: 0 ignores vertex alpha and writes full
    // coverage, 1 discards fragments below the threshold and writes full coverage, 2 keeps the
    // fractional alpha.
    int mode = m.transparency == Transparency::Opaque ? 0 : (m.transparency == Transparency::AlphaScissor ? 1 : 2);
    glUniform1i(u("u_alpha_mode"), mode);
    glUniform1f(u("u_alpha_scissor"), float(m.alpha_scissor_threshold));
    glDepthMask(m.depth_write ? GL_TRUE : GL_FALSE);
    if (m.cull == CullMode::Disabled) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(m.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
  }

  void set_model(const Transform3D& t) {
    float m[16];
    to_mat4(t, m);
    glUniformMatrix4fv(u("u_model"), 1, GL_FALSE, m);
    // The inverse transpose keeps normals perpendicular under uneven scale. With x scaled by 2,
    // the tangent (1, -1, 0) becomes (2, -1, 0) and the normal (1, 1, 0) becomes (0.5, 1, 0),
    // whose dot product is still 0. The shader normalises the length afterwards.
    Basis nb = t.basis.inverse().transposed();
    float n[9];
    for (int c = 0; c < 3; ++c) {
      Vec3 col = nb.column(c);
      n[c * 3 + 0] = float(col.x);
      n[c * 3 + 1] = float(col.y);
      n[c * 3 + 2] = float(col.z);
    }
    glUniformMatrix3fv(u("u_normal_mat"), 1, GL_FALSE, n);
  }

  // One surface of one item. The pointers are borrowed from the scene and its materials, so these
  // must stay unchanged until render() has finished drawing.
  struct Draw {
    const DrawItem* item;
    int surface;
    const Material* material;
    double depth;  // distance along the view direction, for the blended pass
  };

  // Draws one surface, once or once per instance. The mesh is dereferenced unchecked because
  // render() has already skipped items without one. gpu_mesh() must come before the vertex array
  // is bound here, since an upload ends by unbinding it.
  void draw(const Draw& d) {
    const DrawItem& item = *d.item;
    const ArrayMesh* mesh = item.multimesh ? item.multimesh->mesh.get() : item.mesh;
    GpuMesh* g = gpu_mesh(*mesh);
    if (d.surface >= static_cast<int>(g->surfaces.size()) || g->surfaces[d.surface].count == 0) return;
    apply_material(*d.material);
    set_model(item.transform);
    glUniform1i(u("u_billboard"), item.billboard);
    glBindVertexArray(g->vao);
    const GpuMesh::Range& r = g->surfaces[d.surface];
    if (item.multimesh) {
      const MultiMesh& mm = *item.multimesh;
      size_t n = mm.instance_count();
      if (n == 0) return;
      // Each instance takes 16 floats: three rows of the 3 × 4 transform with the origin in the
      // fourth place, then a colour. The vector is kept between draws to reuse its memory.
      scratch.resize(n * 16);
      for (size_t i = 0; i < n; ++i) {
        const Transform3D& t = mm.transforms[i];
        float* o = &scratch[i * 16];
        for (int row = 0; row < 3; ++row) {
          o[row * 4 + 0] = float(t.basis.rows[row].x);
          o[row * 4 + 1] = float(t.basis.rows[row].y);
          o[row * 4 + 2] = float(t.basis.rows[row].z);
          o[row * 4 + 3] = float(t.origin[row]);
        }
        Color c = (mm.use_colors && i < mm.colors.size()) ? mm.colors[i] : Color(1, 1, 1, 1);
        o[12] = float(c.r);
        o[13] = float(c.g);
        o[14] = float(c.b);
        o[15] = float(c.a);
      }
      glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(float)), scratch.data(),
                   GL_STREAM_DRAW);
      for (int k = 0; k < 4; ++k) {
        glEnableVertexAttribArray(4 + k);
        glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float),
                              reinterpret_cast<void*>(k * 4 * sizeof(float)));
        // A divisor of 1 advances these attributes once per instance instead of once per vertex.
        glVertexAttribDivisor(4 + k, 1);
      }
      glUniform1i(u("u_instanced"), 1);
      glDrawElementsInstanced(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(r.offset),
                              static_cast<GLsizei>(n));
      // The enabled attributes are stored in the mesh's vertex array, which a later draw without
      // instancing may share; left on, they would still refer to the instance buffer.
      for (int k = 0; k < 4; ++k) glDisableVertexAttribArray(4 + k);
      glUniform1i(u("u_instanced"), 0);
      // 36 indices drawn for 100 instances count as 1200 triangles, but as one draw call.
      stats.triangles += static_cast<size_t>(r.count / 3) * n;
    } else {
      glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(r.offset));
      stats.triangles += static_cast<size_t>(r.count / 3);
    }
    ++stats.draw_calls;
  }
};

// On failure no samplers or buffers are created, and render() returns early while ok() is false;
// the cause is in error().
ForwardRenderer3D::ForwardRenderer3D() : _impl(std::make_unique<Impl>()) {
  _impl->ok = _impl->build_program();
  if (!_impl->ok) return;
  _impl->make_samplers();
  glGenBuffers(1, &_impl->instance_vbo);
}

// Deletes the GL objects by hand, as the cache entries don't free them. After a failed
// construction the maps are empty and the sampler names are 0, so little or nothing is left to
// delete.
ForwardRenderer3D::~ForwardRenderer3D() {
  for (auto& [id, g] : _impl->meshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
  }
  for (auto& [p, t] : _impl->textures) glDeleteTextures(1, &t.tex);
  for (auto& row : _impl->samplers) {
    for (GLuint s : row) {
      if (s) glDeleteSamplers(1, &s);
    }
  }
  if (_impl->instance_vbo) glDeleteBuffers(1, &_impl->instance_vbo);
  if (_impl->program) glDeleteProgram(_impl->program);
}

bool ForwardRenderer3D::ok() const { return _impl->ok; }
const std::string& ForwardRenderer3D::error() const { return _impl->error; }
const RenderStats3D& ForwardRenderer3D::last_stats() const { return _impl->stats; }
uint64_t ForwardRenderer3D::frames_rendered() const { return _impl->frame; }

// Renders one frame. Without a working program it returns before touching the target, the
// statistics or the frame counter.
void ForwardRenderer3D::render(const RenderScene& scene, RenderTarget3D& target) {
  Impl& im = *_impl;
  if (!im.ok) return;
  ++im.frame;
  im.stats = RenderStats3D{};
  target.bind_for_drawing();
  const Environment& env = scene.environment;
  // The background is not converted to linear, because the shader also writes sRGB-encoded values
  // multiplied by alpha. A red of 0.8 at alpha 0.5 is cleared as 0.4.
  double a = std::clamp(env.background.a, 0.0, 1.0);
  // The clear colour is stored premultiplied like everything drawn over it.
  glClearColor(float(env.background.r * a), float(env.background.g * a), float(env.background.b * a), float(a));
  glClearDepth(1.0);
  // glClear obeys the depth write mask, so with writes off the old depth values would remain.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // The 2D device may share this context: leave none of its state in the way.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBlendEquation(GL_FUNC_ADD);
  // A picture stored top down is drawn with y flipped, which also mirrors the winding.
  glFrontFace(target.top_down() ? GL_CCW : GL_CW);
  if (target.samples() > 1) glEnable(GL_MULTISAMPLE);
  glUseProgram(im.program);
  // Forces the first draw to send its material again, as its contents may have been edited, or its
  // address reused, since the last frame.
  im.last_material = nullptr;
  glUniform1i(im.u("u_tex"), 0);

  double aspect = double(target.width()) / std::max(1, target.height());
  double proj[16], view[16], vp[16];
  scene.camera.projection_matrix(aspect, proj);
  Transform3D inv = scene.camera.transform.affine_inverse();
  float vf[16];
  to_mat4(inv, vf);
  // Supplies the constant fourth row, 0 0 0 1; the other twelve entries are overwritten below with
  // unrounded values.
  for (int i = 0; i < 16; ++i) view[i] = vf[i];
  {
    // Keep the view in double precision for the product.
    for (int c = 0; c < 3; ++c) {
      Vec3 col = inv.basis.column(c);
      view[c * 4 + 0] = col.x;
      view[c * 4 + 1] = col.y;
      view[c * 4 + 2] = col.z;
    }
    view[12] = inv.origin.x;
    view[13] = inv.origin.y;
    view[14] = inv.origin.z;
  }
  mul4(proj, view, vp);
  if (target.top_down()) {
    // Negates the second row of the matrix, which turns clip-space y into -y for each vertex. The
    // front face chosen above must change together with this.
    for (int c = 0; c < 4; ++c) vp[c * 4 + 1] = -vp[c * 4 + 1];
  }
  float vpf[16];
  for (int i = 0; i < 16; ++i) vpf[i] = float(vp[i]);
  glUniformMatrix4fv(im.u("u_view_proj"), 1, GL_FALSE, vpf);
  glUniformMatrix4fv(im.u("u_view"), 1, GL_FALSE, vf);
  Vec3 cam_pos = scene.camera.transform.origin;
  // The camera looks along its negative z axis. Normalising makes the sort depth a true distance
  // even if the camera's basis is scaled.
  Vec3 cam_fwd = (-scene.camera.transform.basis.column(2)).normalized();
  glUniform3f(im.u("u_cam_pos"), float(cam_pos.x), float(cam_pos.y), float(cam_pos.z));
  glUniform3f(im.u("u_cam_forward"), float(cam_fwd.x), float(cam_fwd.y), float(cam_fwd.z));
  glUniform1i(im.u("u_ortho"), scene.camera.projection == Projection::Orthographic);
  Vec3 amb = linear_rgb(env.ambient_color) * env.ambient_energy;
  glUniform3f(im.u("u_ambient"), float(amb.x), float(amb.y), float(amb.z));
  // The limit matches the array size in the fragment shader. Lights beyond the first four in scene
  // order are ignored.
  int nl = static_cast<int>(std::min<size_t>(scene.lights.size(), 4));
  float dirs[12] = {}, cols[12] = {};
  for (int i = 0; i < nl; ++i) {
    Vec3 d = scene.lights[i].direction.normalized();
    Vec3 c = linear_rgb(scene.lights[i].color) * scene.lights[i].energy;
    for (int k = 0; k < 3; ++k) {
      dirs[i * 3 + k] = float(d[k]);
      cols[i * 3 + k] = float(c[k]);
    }
  }
  glUniform1i(im.u("u_light_count"), nl);
  glUniform3fv(im.u("u_light_dir"), 4, dirs);
  glUniform3fv(im.u("u_light_color"), 4, cols);
  glUniform1i(im.u("u_fog"), env.fog_enabled);
  Vec3 fog = linear_rgb(env.fog_color);
  glUniform3f(im.u("u_fog_color"), float(fog.x), float(fog.y), float(fog.z));
  glUniform1f(im.u("u_fog_density"), float(env.fog_density));
  glUniform1i(im.u("u_tonemap"), env.tone_map == ToneMap::Filmic ? 1 : 0);
  glUniform1f(im.u("u_exposure"), float(env.exposure));
  glUniform1f(im.u("u_white"), float(env.white));
  glUniform1i(im.u("u_instanced"), 0);
  glUniform1i(im.u("u_billboard"), 0);

  std::vector<Impl::Draw> opaque, blended;
  opaque.reserve(scene.items.size());
  for (const DrawItem& item : scene.items) {
    const ArrayMesh* mesh = item.multimesh ? item.multimesh->mesh.get() : item.mesh;
    if (!mesh) continue;
    for (int s = 0; s < mesh->surface_count(); ++s) {
      // An override on the item wins over the surface's own material, and the default material
      // fills in when neither is set.
      const Material* m = item.material_override ? item.material_override.get()
                          : mesh->surface_material(s) ? mesh->surface_material(s).get()
                                                      : default_material().get();
      Impl::Draw d{&item, s, m, 0.0};
      if (m->is_transparent()) {
        Vec3 c = item.transform.xform(mesh->aabb().center());
        // Projects the centre of the bounds onto the viewing direction. For a camera at the origin
        // looking along -z, a centre at (3, 0, -4) has depth 4, not its straight-line distance 5.
        // Surfaces of one item share this value.
        d.depth = (c - cam_pos).dot(cam_fwd);
        blended.push_back(d);
      } else {
        opaque.push_back(d);
      }
    }
  }
  glDisable(GL_BLEND);
  for (const Impl::Draw& d : opaque) im.draw(d);
  // Blending needs the farthest surfaces first. The stable sort keeps scene order for equal
  // depths, so surfaces of the same item don't swap places between frames.
  std::stable_sort(blended.begin(), blended.end(), [](const Impl::Draw& x, const Impl::Draw& y) { return x.depth > y.depth; });
  glEnable(GL_BLEND);
  // The shader's colour is already multiplied by alpha, so the source factor is one. A
  // premultiplied 0.2 with alpha 0.25 over 0.8 gives 0.2 + 0.8 * 0.75 = 0.8.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const Impl::Draw& d : blended) im.draw(d);
  im.stats.transparent_items = static_cast<int>(blended.size());
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  // A bound sampler overrides a texture's own filter and wrap settings, and would keep doing so
  // for later drawing on unit 0 in this context.
  glBindSampler(0, 0);
  target.resolve();
  if (im.frame % 120 == 0) im.purge_unused();
}

}  // namespace engine
