#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioStreamPlayer;

/// Where the mixed sound goes.
enum class AudioOutput {
  Device,  ///< An SDL audio device pulls the mix (SDL's dummy driver when no device opens).
  Manual,  ///< No SDL device: render() pulls the mix (tests, tools).
};

/// Settings of AudioServer::init.
struct AudioServerConfig {
  AudioOutput output = AudioOutput::Device;  ///< Device or manual output.
  int sample_rate = 48000;                   ///< Mix rate in Hz (a device may change it).
  int device_buffer_frames = 1024;           ///< SDL buffer size in frames.
};

/// The sound mixer: OpenAL Soft through its loopback device, pulled by the SDL audio callback
/// or by render(). Holds the buses ("Master" first; "Music", "SFX" and "Voice" sending to it by
/// default); a player's gain is its own volume times its bus chain's, computed here.
/// One server at a time; main thread only (the SDL callback only renders).
class AudioServer {
 public:
  /// The master bus' name.
  static constexpr std::string_view MASTER = "Master";

  AudioServer();
  ~AudioServer();
  AudioServer(const AudioServer&) = delete;
  AudioServer& operator=(const AudioServer&) = delete;

  /// Opens the mixer; in Device mode falls back to SDL's dummy driver when no device opens.
  /// False (see last_error) only when OpenAL's loopback device cannot be made; the server then
  /// stays silent but every call keeps working.
  bool init(const AudioServerConfig& config = {});
  /// Stops every player and closes the device; init() may be called again.
  void shutdown();
  /// True between a successful init() and shutdown().
  bool active() const { return _device != nullptr; }
  /// The output mode.
  AudioOutput output() const { return _config.output; }
  /// Mix rate in Hz.
  int sample_rate() const { return _rate; }
  /// The SDL audio driver in use ("pulseaudio", "dummy", ...), "manual", or "" when inactive.
  const std::string& driver() const { return _driver; }
  /// True when the dummy driver replaced a device that could not open.
  bool fell_back_to_dummy() const { return _fell_back; }
  /// Why init() failed or fell back.
  const std::string& last_error() const { return _error; }

  // --- buses ---
  /// Number of buses.
  int bus_count() const { return static_cast<int>(_buses.size()); }
  /// Index of the bus, or -1.
  int bus_index(std::string_view name) const;
  /// Adds a bus at `at` (-1: the end) sending to "Master"; returns its index (the existing one
  /// when the name is taken).
  int add_bus(std::string_view name, int at = -1);
  /// Removes a bus (never bus 0, "Master"); its players fall back to "Master".
  void remove_bus(int index);
  /// The bus' name ("" for a bad index).
  std::string bus_name(int index) const;
  /// Renames a bus (players follow names, so theirs fall back to "Master" until it is back).
  void set_bus_name(int index, std::string_view name);
  /// The bus this one sends to ("" for "Master").
  std::string bus_send(int index) const;
  /// Sets where the bus sends (an unknown name means "Master").
  void set_bus_send(int index, std::string_view send);
  /// Bus volume, dB.
  double bus_volume_db(int index) const;
  /// Sets the bus volume, dB.
  void set_bus_volume_db(int index, double db);
  /// True when the bus is muted.
  bool is_bus_mute(int index) const;
  /// Mutes or unmutes the bus (and so every bus sending to it).
  void set_bus_mute(int index, bool mute);
  /// Linear gain of a bus through its sends up to "Master" (an unknown bus is "Master").
  double bus_gain(std::string_view name) const;

  // --- running ---
  /// Feeds streaming players and reports finished ones (main loop, once per frame).
  void update();
  /// Manual mode: renders `frames` stereo frames (interleaved floats) into `out`, calling
  /// update() every 256 frames; writes silence when inactive or in Device mode.
  void render(float* out, size_t frames);
  /// Manual mode: renders `seconds` of sound and returns the interleaved stereo samples.
  std::vector<float> render_seconds(double seconds);
  /// Number of players now playing.
  int playing_count() const;

 private:
  friend class AudioStreamPlayer;
  struct Bus {
    std::string name;
    std::string send;
    double volume_db = 0.0;
    bool mute = false;
  };
  void attach(AudioStreamPlayer* p);
  void detach(AudioStreamPlayer* p);
  void refresh_gains();
  bool open_device();
  static void sdl_callback(void* user, unsigned char* stream, int len);

  AudioServerConfig _config;
  std::vector<Bus> _buses;
  std::vector<AudioStreamPlayer*> _players;
  void* _device = nullptr;     // ALCdevice*
  void* _context = nullptr;    // ALCcontext*
  void* _render_fn = nullptr;  // alcRenderSamplesSOFT
  unsigned _sdl_device = 0;
  bool _sdl_audio_init = false;
  bool _sdl_audio_driver_init = false;
  bool _fell_back = false;
  int _rate = 48000;
  std::string _driver;
  std::string _error;
};

}  // namespace engine
