// engine-gallery: draws the engine's widget and drawing gallery, or its 3D page, to a PNG, or shows
// it in a window.
//   engine-gallery [--page 2d|3d] [--out FILE.png] [--out3d FILE.png] [--size WxH] [--scale S]
//                  [--frames N]
// With --out the page is drawn once off-screen (SDL_VIDEODRIVER=offscreen works without a display);
// --out3d also writes the 3D page's raw picture (straight alpha, transparent background). In a
// window, --frames N closes it after N frames and writes --out from the last one.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/render3d/sub_viewport_renderer.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "tools/engine_gallery/gallery.hpp"

namespace {

// The defaults stand for each flag that is not given. `frames` also picks the mode: a negative
// value together with an output file means one off-screen draw, so -1 has to stay distinct from a
// count typed by the user.
struct Options {
  std::string page = "2d";
  std::string out, out3d;
  int width = 1280, height = 720;
  double scale = 1.0;
  long frames = -1;  // window mode: run until closed
};

// Translates one SDL event into the engine's own type and hands it to the page. Button codes,
// keycodes and scancodes are cast straight across, so the engine's enums have to share SDL's
// numbering. Event types without a branch, such as key releases, are dropped.
void forward_event(const SDL_Event& ev, engine::GuiViewport& vp) {
  if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) {
    engine::MouseButtonEvent mb;
    mb.button = static_cast<engine::MouseButton>(ev.button.button);
    mb.pressed = ev.type == SDL_MOUSEBUTTONDOWN;
    mb.position = engine::Vec2(ev.button.x, ev.button.y);
    // SDL's button event carries no mask of held buttons, so the mask comes from the current mouse
    // state; motion events bring their own in `state`.
    mb.button_mask = SDL_GetMouseState(nullptr, nullptr);
    vp.gui_input_event(engine::InputEvent(mb));
  } else if (ev.type == SDL_MOUSEMOTION) {
    engine::MouseMotionEvent mm;
    mm.position = engine::Vec2(ev.motion.x, ev.motion.y);
    mm.relative = engine::Vec2(ev.motion.xrel, ev.motion.yrel);
    mm.button_mask = ev.motion.state;
    vp.gui_input_event(engine::InputEvent(mm));
  } else if (ev.type == SDL_TEXTINPUT) {
    vp.gui_input_event(engine::InputEvent(engine::TextInputEvent{ev.text.text}));
  } else if (ev.type == SDL_KEYDOWN) {
    engine::KeyEvent k;
    k.keycode = static_cast<engine::Keycode>(ev.key.keysym.sym);
    k.scancode = static_cast<engine::Scancode>(ev.key.keysym.scancode);
    k.pressed = true;
    k.echo = ev.key.repeat != 0;
    // KMOD_CTRL matches the left and the right key. Ctrl is the one modifier passed on.
    k.mods.ctrl = (ev.key.keysym.mod & KMOD_CTRL) != 0;
    vp.gui_input_event(engine::InputEvent(k));
  }
}

// Writes the files that were asked for; an empty name skips that file. The first failure ends the
// call, so a failed --out means --out3d is not tried. `view3d` is null on the 2D page, which makes
// --out3d count as a failure there.
bool write_outputs(const Options& o, engine::RenderDevice& device, engine::SubViewport* view3d) {
  if (!o.out.empty()) {
    if (!engine::save_screenshot(device, nullptr, o.out)) {
      std::fprintf(stderr, "engine-gallery: cannot write %s\n", o.out.c_str());
      return false;
    }
    std::printf("engine-gallery: wrote %s (%d draw calls)\n", o.out.c_str(),
                static_cast<int>(device.last_draw_calls()));
  }
  if (!o.out3d.empty()) {
    if (!view3d || !view3d->save_png(o.out3d)) {
      std::fprintf(stderr, "engine-gallery: cannot write %s\n", o.out3d.c_str());
      return false;
    }
    std::printf("engine-gallery: wrote %s\n", o.out3d.c_str());
  }
  return true;
}

// Builds the page and draws it to `device`, in a window until closed or once off-screen. The tree
// lives inside this call, so the 3D page's GPU storage goes while the device's context exists.
int run(const Options& o, const engine::gallery::GalleryFonts& fonts,
        engine::GlRenderDevice& device, SDL_Window* window) {
  engine::SceneTree tree;
  auto* vp = tree.root()->make_child<engine::GuiViewport>("Gallery");
  vp->set_size(engine::Vec2(o.width, o.height));
  vp->set_content_scale(o.scale);
  // Owned by the tree and valid as long as it; stays null for the 2D page.
  engine::SubViewport* view3d = nullptr;
  if (o.page == "3d")
    view3d = engine::gallery::build_3d_page(*vp, fonts).viewport;
  else
    engine::gallery::build_page(*vp, fonts);
  engine::SubViewportRenderer viewports3d(device);
  // A renderer error is only printed. The run goes on, so the rest of the page is still drawn.
  if (!viewports3d.error().empty())
    std::fprintf(stderr, "engine-gallery: 3D off: %s\n", viewports3d.error().c_str());
  // The sub-viewports are rendered first because the page then shows their picture. The lambda
  // holds references to locals of this call, so the tree may not be iterated after it returns.
  tree.set_draw_hook([&] {
    viewports3d.render(tree);
    vp->render(device);
  });

  if (!window) {
    // One iteration with a time step of 0 draws the page, and only then is there a picture to
    // save.
    tree.iteration(0);
    return write_outputs(o, device, view3d) ? 0 : 1;
  }
  bool running = true;
  long frames = o.frames;
  uint32_t last = SDL_GetTicks();
  while (running) {
    SDL_Event ev;
    // The whole queue is emptied before each iteration. A quit event does not cut the frame short:
    // it is still drawn and presented before the loop ends.
    while (SDL_PollEvent(&ev)) {
      if (ev.type == SDL_QUIT) running = false;
      if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        int w = 0, h = 0;
        // On high-DPI displays the drawable has more pixels than the window has units, so the
        // pixel size is asked for rather than read from the event. The page itself keeps the size
        // from the options.
        SDL_GL_GetDrawableSize(window, &w, &h);
        device.set_screen_size(w, h);
      }
      forward_event(ev, *vp);
    }
    uint32_t now = SDL_GetTicks();
    // Milliseconds become seconds, so 16 ms gives 0.016. The unsigned subtraction stays right when
    // the tick counter wraps round to 0.
    tree.iteration((now - last) / 1000.0);
    last = now;
    device.present();
    // Counts down after the frame is presented: with 3, the loop ends after the third frame. Zero
    // and negative values fail the first test and run until the window is closed.
    if (frames > 0 && --frames == 0) running = false;
  }
  std::printf("engine-gallery: %s, %s\n", device.adapter_vendor().c_str(),
              device.adapter_name().c_str());
  return write_outputs(o, device, view3d) ? 0 : 1;
}

}  // namespace

// Exit codes: 2 for an unknown page name, 1 when fonts, device, window or an output file fail, 0
// otherwise.
int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Each flag needs a following argument. A flag at the very end, or an unknown one, is skipped
    // without a message.
    if (a == "--out" && i + 1 < argc)
      o.out = argv[++i];
    else if (a == "--out3d" && i + 1 < argc)
      o.out3d = argv[++i];
    else if (a == "--page" && i + 1 < argc)
      o.page = argv[++i];
    else if (a == "--size" && i + 1 < argc)
      std::sscanf(argv[++i], "%dx%d", &o.width, &o.height);
    else if (a == "--scale" && i + 1 < argc)
      o.scale = std::atof(argv[++i]);
    else if (a == "--frames" && i + 1 < argc)
      o.frames = std::atol(argv[++i]);
  }
  if (o.page != "2d" && o.page != "3d") {
    std::fprintf(stderr, "engine-gallery: --page is 2d or 3d\n");
    return 2;
  }
  const char* data = std::getenv("TUMBLO_DATA_DIR");
  std::string data_dir = data ? data : ".";
  auto fonts = engine::gallery::load_fonts(data_dir);
  if (!fonts.body || !fonts.display) {
    std::fprintf(stderr, "engine-gallery: fonts not found under %s/assets/fonts\n",
                 data_dir.c_str());
    return 1;
  }

  // Off-screen: --out without --frames.
  if ((!o.out.empty() || !o.out3d.empty()) && o.frames < 0) {
    auto device = engine::GlRenderDevice::create_offscreen(o.width, o.height);
    if (!device) {
      std::fprintf(stderr, "engine-gallery: %s\n", engine::GlRenderDevice::last_error().c_str());
      return 1;
    }
    return run(o, fonts, *device, nullptr);
  }

  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "engine-gallery: %s\n", SDL_GetError());
    return 1;
  }
  // SDL reads the GL attributes while it creates the window, so they must be set before that.
  engine::GlRenderDevice::set_window_attributes();
  SDL_Window* window = SDL_CreateWindow(
      "Tumblo engine gallery", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "engine-gallery: %s\n", SDL_GetError());
    return 1;
  }
  int code = 0;
  {
    // The inner block ends the device's life before SDL_DestroyWindow, because its GL context is
    // tied to that window.
    auto device = engine::GlRenderDevice::create_for_window(window, true);
    if (!device) {
      std::fprintf(stderr, "engine-gallery: %s\n", engine::GlRenderDevice::last_error().c_str());
      code = 1;
    } else {
      code = run(o, fonts, *device, window);
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return code;
}
