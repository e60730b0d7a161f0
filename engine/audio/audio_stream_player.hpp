#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_stream.hpp"
#include "engine/core/signal.hpp"

namespace engine {

class AudioServer;

/// Plays one stream at a time on a bus, with its own volume and pitch. Streams are decoded a
/// little ahead of the mixer (AudioServer::update refills them).
class AudioStreamPlayer {
 public:
  /// A stopped player on "Master" of `server` (a player outliving its server stays silent).
  explicit AudioStreamPlayer(AudioServer& server);
  ~AudioStreamPlayer();
  AudioStreamPlayer(const AudioStreamPlayer&) = delete;
  AudioStreamPlayer& operator=(const AudioStreamPlayer&) = delete;

  /// Sets the stream (stops the current playback); null for none.
  void set_stream(std::shared_ptr<AudioStream> stream);
  /// The stream, or null.
  const std::shared_ptr<AudioStream>& stream() const { return _stream; }
  /// Sets the bus by name (an unknown bus plays on "Master").
  void set_bus(std::string_view bus);
  /// The bus' name.
  const std::string& bus() const { return _bus; }
  /// Sets the player's volume, dB.
  void set_volume_db(double db);
  /// The player's volume, dB.
  double volume_db() const { return _volume_db; }
  /// Sets the pitch factor (1 normal, 2 an octave up; kept within 0.01..16).
  void set_pitch_scale(double pitch);
  /// The pitch factor.
  double pitch_scale() const { return _pitch; }

  /// Starts the stream from `from_seconds` (restarts it when playing).
  void play(double from_seconds = 0.0);
  /// Stops playback (no finished signal).
  void stop();
  /// Pauses or resumes where it is.
  void set_stream_paused(bool paused);
  /// True while paused.
  bool stream_paused() const { return _paused; }
  /// True from play() until the end or stop() (paused included).
  bool is_playing() const { return _playing; }
  /// Seconds played from the start of the stream (wraps when looping).
  double playback_position() const;
  /// Linear gain given to the mixer: volume times the bus chain.
  double effective_gain() const;

  /// Emitted when a stream that does not loop has played to its end.
  Signal<> finished;

 private:
  friend class AudioServer;
  static constexpr int BUFFERS = 4;
  static constexpr size_t BUFFER_FRAMES = 4096;
  void create_source();
  void release_source();
  void apply_gain();
  void apply_pitch();
  void clear_queue();
  bool fill(unsigned buffer);
  bool service();  // true when the stream just finished

  AudioServer* _server;
  std::shared_ptr<AudioStream> _stream;
  std::unique_ptr<AudioDecoder> _decoder;
  std::string _bus = "Master";
  double _volume_db = 0.0;
  double _pitch = 1.0;
  bool _playing = false;
  bool _paused = false;
  bool _decoder_done = false;
  unsigned _source = 0;
  unsigned _buffers[BUFFERS] = {};
  std::vector<unsigned> _free;
  std::vector<std::pair<unsigned, size_t>> _queued;  // buffer, frames, in play order
  size_t _start_frame = 0;
  size_t _played_frames = 0;
  std::vector<float> _scratch;
};

}  // namespace engine
