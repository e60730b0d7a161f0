// engine-gallery: draws the engine's widget and drawing gallery to a PNG, or shows it in a window.
//   engine-gallery [--out FILE.png] [--size WxH] [--scale S] [--frames N]
// With --out the page is drawn once off-screen (SDL_VIDEODRIVER=offscreen works without a display).
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/gl_render_device.hpp"
#include "tools/engine_gallery/gallery.hpp"

int main(int argc, char** argv) {
  std::string out;
  int width = 1280, height = 720;
  double scale = 1.0;
  long frames = -1;  // window mode: run until closed
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc)
      out = argv[++i];
    else if (a == "--size" && i + 1 < argc)
      std::sscanf(argv[++i], "%dx%d", &width, &height);
    else if (a == "--scale" && i + 1 < argc)
      scale = std::atof(argv[++i]);
    else if (a == "--frames" && i + 1 < argc)
      frames = std::atol(argv[++i]);
  }
  const char* data = std::getenv("TUMBLO_DATA_DIR");
  std::string data_dir = data ? data : ".";
  auto fonts = engine::gallery::load_fonts(data_dir);
  if (!fonts.body || !fonts.display) {
    std::fprintf(stderr, "engine-gallery: fonts not found under %s/assets/fonts\n",
                 data_dir.c_str());
    return 1;
  }
  engine::SceneTree tree;
  auto* vp = tree.root()->make_child<engine::GuiViewport>("Gallery");
  vp->set_size(engine::Vec2(width, height));
  vp->set_content_scale(scale);

  if (!out.empty()) {
    auto device = engine::GlRenderDevice::create_offscreen(width, height);
    if (!device) {
      std::fprintf(stderr, "engine-gallery: %s\n", engine::GlRenderDevice::last_error().c_str());
      return 1;
    }
    engine::gallery::build_page(*vp, fonts);
    vp->render(*device);
    if (!engine::save_screenshot(*device, nullptr, out)) {
      std::fprintf(stderr, "engine-gallery: cannot write %s\n", out.c_str());
      return 1;
    }
    std::printf("engine-gallery: wrote %s (%d draw calls)\n", out.c_str(),
                static_cast<int>(device->last_draw_calls()));
    return 0;
  }

  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "engine-gallery: %s\n", SDL_GetError());
    return 1;
  }
  engine::GlRenderDevice::set_window_attributes();
  SDL_Window* window = SDL_CreateWindow(
      "Tumblo engine gallery", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "engine-gallery: %s\n", SDL_GetError());
    return 1;
  }
  {
    auto device = engine::GlRenderDevice::create_for_window(window, true);
    if (!device) {
      std::fprintf(stderr, "engine-gallery: %s\n", engine::GlRenderDevice::last_error().c_str());
      return 1;
    }
    engine::gallery::build_page(*vp, fonts);
    bool running = true;
    uint32_t last = SDL_GetTicks();
    while (running) {
      SDL_Event ev;
      while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) running = false;
        if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          int w = 0, h = 0;
          SDL_GL_GetDrawableSize(window, &w, &h);
          device->set_screen_size(w, h);
        }
        if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) {
          engine::MouseButtonEvent mb;
          mb.button = static_cast<engine::MouseButton>(ev.button.button);
          mb.pressed = ev.type == SDL_MOUSEBUTTONDOWN;
          mb.position = engine::Vec2(ev.button.x, ev.button.y);
          mb.button_mask = SDL_GetMouseState(nullptr, nullptr);
          vp->gui_input_event(engine::InputEvent(mb));
        } else if (ev.type == SDL_MOUSEMOTION) {
          engine::MouseMotionEvent mm;
          mm.position = engine::Vec2(ev.motion.x, ev.motion.y);
          mm.relative = engine::Vec2(ev.motion.xrel, ev.motion.yrel);
          mm.button_mask = ev.motion.state;
          vp->gui_input_event(engine::InputEvent(mm));
        } else if (ev.type == SDL_TEXTINPUT) {
          vp->gui_input_event(engine::InputEvent(engine::TextInputEvent{ev.text.text}));
        } else if (ev.type == SDL_KEYDOWN) {
          engine::KeyEvent k;
          k.keycode = static_cast<engine::Keycode>(ev.key.keysym.sym);
          k.scancode = static_cast<engine::Scancode>(ev.key.keysym.scancode);
          k.pressed = true;
          k.echo = ev.key.repeat != 0;
          k.mods.ctrl = (ev.key.keysym.mod & KMOD_CTRL) != 0;
          vp->gui_input_event(engine::InputEvent(k));
        }
      }
      uint32_t now = SDL_GetTicks();
      tree.iteration((now - last) / 1000.0);
      last = now;
      vp->render(*device);
      device->present();
      if (frames > 0 && --frames == 0) running = false;
    }
    std::printf("engine-gallery: %s, %s\n", device->adapter_vendor().c_str(),
                device->adapter_name().c_str());
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
