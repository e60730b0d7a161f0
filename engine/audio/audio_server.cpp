/*
 * Mixes the players' sounds with OpenAL into a loopback device, which plays nothing itself: its
 * samples are pulled by SDL's audio callback, or by render() in manual mode. init opens the SDL
 * device first, because that settles the sample rate of the OpenAL context, then creates the
 * players' sources and only then starts the callback; shutdown stops the callback first. Buses are
 * plain records, not OpenAL objects: bus_gain multiplies volumes along their sends, and bus
 * changes make the registered players apply their gain again. In device mode the caller has to run
 * update() regularly so that players are serviced.
 */
#include "engine/audio/audio_server.hpp"

#include <algorithm>
#include <cstring>

#include <dlfcn.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>

#include "engine/audio/audio_stream_player.hpp"
#include "engine/audio/decibels.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {

ALCdevice* al_device(void* p) {
  return static_cast<ALCdevice*>(p);
}
ALCcontext* al_context(void* p) {
  return static_cast<ALCcontext*>(p);
}

// A send chain longer than the bus list is a loop; it is cut there.
constexpr int MAX_SEND_DEPTH = 32;

constexpr const char* NO_DEVICE_LINE = "AudioServer: tidak ada perangkat suara, suara dimatikan.";

void silent_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints every failed probe (no card, no default PCM) straight to stderr. While alive, this
// routes those messages nowhere; the library is the one SDL loads, so the handler reaches it.
class QuietAlsa {
 public:
  QuietAlsa() {
    _lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (_lib == nullptr) return;
    _set = reinterpret_cast<SetHandler>(dlsym(_lib, "snd_lib_error_set_handler"));
    if (_set != nullptr) _set(&silent_alsa_error);
  }
  ~QuietAlsa() {
    if (_set != nullptr) _set(nullptr);  // back to ALSA's own handler
    if (_lib != nullptr) dlclose(_lib);
  }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  void* _lib = nullptr;
  SetHandler _set = nullptr;
};

}  // namespace

AudioServer::AudioServer() {
  // Master goes in directly at index 0, where bus_gain ends each send chain; add_bus could not
  // place it there.
  _buses.push_back({std::string(MASTER), "", 0.0, false});
  for (const char* name : {"Music", "SFX", "Voice"}) add_bus(name);
}

AudioServer::~AudioServer() {
  shutdown();
  // Players may outlive the server: they go silent and stop calling it.
  for (AudioStreamPlayer* p : _players) p->_server = nullptr;
}

bool AudioServer::init(const AudioServerConfig& config) {
  shutdown();
  _config = config;
  _rate = config.sample_rate > 0 ? config.sample_rate : 48000;
  _error.clear();
  _fell_back = false;

  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
    _error = "OpenAL has no loopback device";
    return false;
  }
  auto open_loopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render_fn =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (open_loopback == nullptr || render_fn == nullptr) {
    _error = "OpenAL loopback functions missing";
    return false;
  }

  if (config.output == AudioOutput::Device) {
    if (!open_device()) {
      // Even the dummy driver failed: mix nowhere but keep the same code path.
      _driver = "none";
    }
  } else {
    _driver = "manual";
  }

  ALCdevice* dev = open_loopback(nullptr);
  if (dev == nullptr) {
    _error = "cannot open the OpenAL loopback device";
    shutdown();
    return false;
  }
  // Must match what the SDL device expects: stereo floats at _rate, which open_device may have
  // changed. A 48000 Hz mix on a device running at 44100 would play too slowly and too low.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_FLOAT_SOFT,
                          ALC_FREQUENCY,
                          _rate,
                          ALC_HRTF_SOFT,
                          ALC_FALSE,
                          ALC_OUTPUT_LIMITER_SOFT,
                          ALC_FALSE,
                          0};
  ALCcontext* ctx = alcCreateContext(dev, attrs);
  if (ctx == nullptr) {
    alcCloseDevice(dev);
    _error = "cannot create the OpenAL context";
    shutdown();
    return false;
  }
  alcMakeContextCurrent(ctx);
  // Without a distance model, sources keep their level wherever they are placed.
  alDistanceModel(AL_NONE);
  alListenerf(AL_GAIN, 1.0f);
  _render_fn = reinterpret_cast<void*>(render_fn);
  _context = ctx;
  _device = dev;

  // Players attached before init get their source now that a context is current. SDL opens devices
  // paused, so the callback starts only after the fields it reads are set.
  for (AudioStreamPlayer* p : _players) p->create_source();
  if (_sdl_device != 0) SDL_PauseAudioDevice(_sdl_device, 0);
  return true;
}

bool AudioServer::open_device() {
  const QuietAlsa quiet;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      _sdl_audio_init = true;
    } else {
      _error = std::string("no audio driver: ") + SDL_GetError();
    }
  }
  SDL_AudioSpec want{};
  want.freq = _rate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(std::clamp(_config.device_buffer_frames, 64, 8192));
  want.callback = &AudioServer::sdl_callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
    // Only the rate may differ from the request; SDL converts format and channels itself, which
    // keeps the callback's frame arithmetic right.
    _sdl_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (_sdl_device == 0) _error = std::string("cannot open the audio device: ") + SDL_GetError();
  }
  if (_sdl_device == 0) {
    // Same path on the dummy driver: its thread pulls the mix at the device's pace.
    if (_sdl_audio_init) {
      // The first driver is closed before the dummy one opens. The two flags record which call
      // shutdown must undo, with SDL_QuitSubSystem or with SDL_AudioQuit.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      _sdl_audio_init = false;
    }
    if (SDL_AudioInit("dummy") != 0) return false;
    _sdl_audio_driver_init = true;
    _fell_back = true;
    _sdl_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (_sdl_device == 0) return false;
    print_line(NO_DEVICE_LINE);
  }
  _rate = have.freq;
  const char* drv = SDL_GetCurrentAudioDriver();
  _driver = drv != nullptr ? drv : "";
  return true;
}

// Runs on SDL's audio thread, so shutdown closes the SDL device before it frees what is read here.
void AudioServer::sdl_callback(void* user, unsigned char* stream, int len) {
  auto* self = static_cast<AudioServer*>(user);
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(self->_render_fn);
  if (render == nullptr || self->_device == nullptr) {
    std::memset(stream, 0, size_t(len));
    return;
  }
  // A frame is 2 floats, 8 bytes, so a len of 8192 asks for 1024 frames.
  render(al_device(self->_device), stream, len / int(2 * sizeof(float)));
}

void AudioServer::shutdown() {
  if (_sdl_device != 0) {
    SDL_CloseAudioDevice(_sdl_device);  // waits for the callback to return
    _sdl_device = 0;
  }
  // Sources belong to the context, so they are released while it still exists.
  for (AudioStreamPlayer* p : _players) {
    p->stop();
    p->release_source();
  }
  if (_context != nullptr) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(al_context(_context));
    _context = nullptr;
  }
  if (_device != nullptr) {
    alcCloseDevice(al_device(_device));
    _device = nullptr;
  }
  _render_fn = nullptr;
  if (_sdl_audio_driver_init) {
    SDL_AudioQuit();
    _sdl_audio_driver_init = false;
  }
  if (_sdl_audio_init) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _sdl_audio_init = false;
  }
  _driver.clear();
}

// --- buses ---

int AudioServer::bus_index(std::string_view name) const {
  for (int i = 0; i < bus_count(); ++i) {
    if (_buses[size_t(i)].name == name) return i;
  }
  return -1;
}

// A name already present returns its index and `at` is ignored. Index 0 stays Master's, so an `at`
// below 1 or past the end appends. With 4 buses, 2 inserts there and moves the old 2 and 3 up, so
// indexes kept by callers may no longer fit.
int AudioServer::add_bus(std::string_view name, int at) {
  if (int existing = bus_index(name); existing >= 0) return existing;
  int index = (at < 1 || at > bus_count()) ? bus_count() : at;
  _buses.insert(_buses.begin() + index, Bus{std::string(name), std::string(MASTER), 0.0, false});
  refresh_gains();
  return index;
}

// Master cannot be removed. Buses that sent to the removed one keep its name as their send, which
// bus_gain then takes as Master.
void AudioServer::remove_bus(int index) {
  if (index < 1 || index >= bus_count()) return;
  _buses.erase(_buses.begin() + index);
  refresh_gains();
}

std::string AudioServer::bus_name(int index) const {
  return index >= 0 && index < bus_count() ? _buses[size_t(index)].name : std::string();
}

// Names stay unique, because sends and lookups go by name; a taken name changes nothing. Sends
// holding the old name are not rewritten.
void AudioServer::set_bus_name(int index, std::string_view name) {
  if (index < 0 || index >= bus_count() || bus_index(name) >= 0) return;
  _buses[size_t(index)].name = name;
  refresh_gains();
}

std::string AudioServer::bus_send(int index) const {
  return index > 0 && index < bus_count() ? _buses[size_t(index)].send : std::string();
}

void AudioServer::set_bus_send(int index, std::string_view send) {
  if (index < 1 || index >= bus_count()) return;
  _buses[size_t(index)].send = send;
  refresh_gains();
}

double AudioServer::bus_volume_db(int index) const {
  return index >= 0 && index < bus_count() ? _buses[size_t(index)].volume_db : 0.0;
}

void AudioServer::set_bus_volume_db(int index, double db) {
  if (index < 0 || index >= bus_count()) return;
  _buses[size_t(index)].volume_db = db;
  refresh_gains();
}

bool AudioServer::is_bus_mute(int index) const {
  return index >= 0 && index < bus_count() && _buses[size_t(index)].mute;
}

void AudioServer::set_bus_mute(int index, bool mute) {
  if (index < 0 || index >= bus_count()) return;
  _buses[size_t(index)].mute = mute;
  refresh_gains();
}

// Multiplies linear gains from the named bus up to Master: gains of 0.5 and 0.5 give 0.25, and a
// muted bus on the way gives 0. An unknown name counts as Master.
double AudioServer::bus_gain(std::string_view name) const {
  int i = bus_index(name);
  if (i < 0) i = 0;
  double gain = 1.0;
  for (int depth = 0; depth < MAX_SEND_DEPTH; ++depth) {
    const Bus& b = _buses[size_t(i)];
    if (b.mute) return 0.0;
    gain *= db_to_linear(b.volume_db);
    if (i == 0) break;
    int next = bus_index(b.send);
    // An unknown send (-1), Master or the bus itself all lead to index 0, so the next pass is the
    // last.
    i = next > 0 && next != i ? next : 0;
  }
  return gain;
}

void AudioServer::refresh_gains() {
  for (AudioStreamPlayer* p : _players) p->apply_gain();
}

// --- players ---

void AudioServer::attach(AudioStreamPlayer* p) {
  _players.push_back(p);
  if (active()) p->create_source();
}

void AudioServer::detach(AudioStreamPlayer* p) {
  std::erase(_players, p);
}

// Collects first and signals afterwards, because a finished handler may attach or detach players
// and so change the list being walked.
void AudioServer::update() {
  std::vector<AudioStreamPlayer*> ended;
  for (AudioStreamPlayer* p : _players) {
    if (p->service()) ended.push_back(p);
  }
  // Callbacks may delete or replay players; only signal those still registered.
  for (AudioStreamPlayer* p : ended) {
    if (std::find(_players.begin(), _players.end(), p) != _players.end()) p->finished.emit();
  }
}

// Fills `out` with interleaved stereo, so it must hold 2 * frames floats. Outside manual mode it
// gives silence, since there the SDL callback pulls the mix.
void AudioServer::render(float* out, size_t frames) {
  auto render_fn = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(_render_fn);
  if (_config.output != AudioOutput::Manual || render_fn == nullptr) {
    std::fill(out, out + frames * 2, 0.0f);
    return;
  }
  // Short chunks let update() service the players in between: 600 frames run as 256, 256 and 88,
  // and at 48000 Hz a full chunk is about 5.3 ms.
  constexpr size_t CHUNK = 256;
  size_t done = 0;
  while (done < frames) {
    size_t n = std::min(CHUNK, frames - done);
    update();
    render_fn(al_device(_device), out + done * 2, static_cast<ALCsizei>(n));
    done += n;
  }
}

std::vector<float> AudioServer::render_seconds(double seconds) {
  auto frames = static_cast<size_t>(std::max(0.0, seconds) * _rate);
  std::vector<float> out(frames * 2);
  render(out.data(), frames);
  return out;
}

int AudioServer::playing_count() const {
  return static_cast<int>(
      std::count_if(_players.begin(), _players.end(), [](auto* p) { return p->is_playing(); }));
}

}  // namespace engine
