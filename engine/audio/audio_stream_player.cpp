/*
 * Streams decoded sound through an OpenAL source with a small ring of buffers. play opens a
 * decoder and queues the first buffers; service, called repeatedly, takes back the played ones,
 * refills them and detects the end. Between calls, a live source's buffers are each in _free or in
 * _queued. A _source of 0 means there is no mixer: settings are still stored, and create_source
 * applies them later.
 */
#include "engine/audio/audio_stream_player.hpp"

#include <algorithm>
#include <cmath>

#include <AL/al.h>
#include <AL/alext.h>

#include "engine/audio/audio_server.hpp"
#include "engine/audio/decibels.hpp"

namespace engine {

AudioStreamPlayer::AudioStreamPlayer(AudioServer& server) : _server(&server) {
  _server->attach(this);
}

AudioStreamPlayer::~AudioStreamPlayer() {
  if (_server != nullptr) {
    stop();
    release_source();
    _server->detach(this);
  }
}

void AudioStreamPlayer::create_source() {
  if (_source != 0) return;
  // Clears any earlier error, so the checks below see only their own calls.
  alGetError();
  ALuint src = 0;
  alGenSources(1, &src);
  if (alGetError() != AL_NO_ERROR) return;
  ALuint bufs[BUFFERS];
  alGenBuffers(BUFFERS, bufs);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &src);
    return;
  }
  // Set only once the source and its buffers both exist; after a failure the player goes on as if
  // there were no mixer.
  _source = src;
  std::copy(bufs, bufs + BUFFERS, _buffers);
  _free.assign(bufs, bufs + BUFFERS);
  _queued.clear();
  // A flat 2D mix: no positioning, no distance, stereo data straight to the two channels.
  alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(_source, AL_ROLLOFF_FACTOR, 0.0f);
  // OpenAL limits a source's gain to 1.0 by default, which would flatten volumes above 0 dB. 16
  // allows about +24 dB.
  alSourcef(_source, AL_MAX_GAIN, 16.0f);
  if (alIsExtensionPresent("AL_SOFT_direct_channels")) {
    alSourcei(_source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  }
  apply_gain();
  apply_pitch();
}

void AudioStreamPlayer::release_source() {
  if (_source == 0) return;
  alSourceStop(_source);
  // Buffers still attached to a source cannot be deleted, so they are detached first.
  alSourcei(_source, AL_BUFFER, 0);
  alDeleteSources(1, &_source);
  alDeleteBuffers(BUFFERS, _buffers);
  _source = 0;
  std::fill(std::begin(_buffers), std::end(_buffers), 0u);
  _free.clear();
  _queued.clear();
}

void AudioStreamPlayer::set_stream(std::shared_ptr<AudioStream> stream) {
  stop();
  _stream = std::move(stream);
}

void AudioStreamPlayer::set_bus(std::string_view bus) {
  _bus = bus;
  apply_gain();
}

void AudioStreamPlayer::set_volume_db(double db) {
  _volume_db = db;
  apply_gain();
}

void AudioStreamPlayer::set_pitch_scale(double pitch) {
  // NaN would pass through clamp unchanged, so non-finite values are replaced by 1.0 first.
  _pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.01, 16.0) : 1.0;
  apply_pitch();
}

double AudioStreamPlayer::effective_gain() const {
  double bus = _server != nullptr ? _server->bus_gain(_bus) : 0.0;
  // For example, -6 dB on a bus with gain 0.5 gives about 0.25.
  return db_to_linear(_volume_db) * bus;
}

void AudioStreamPlayer::apply_gain() {
  if (_source != 0) alSourcef(_source, AL_GAIN, static_cast<float>(effective_gain()));
}

void AudioStreamPlayer::apply_pitch() {
  if (_source != 0) alSourcef(_source, AL_PITCH, static_cast<float>(_pitch));
}

void AudioStreamPlayer::clear_queue() {
  if (_source == 0) return;
  // The source must be stopped first: OpenAL refuses to change the buffer of a playing or paused
  // source.
  alSourceStop(_source);
  alSourcei(_source, AL_BUFFER, 0);  // unqueues everything
  _free.assign(_buffers, _buffers + BUFFERS);
  _queued.clear();
}

void AudioStreamPlayer::play(double from_seconds) {
  clear_queue();
  _decoder.reset();
  _playing = false;
  if (!_stream || _server == nullptr) return;
  _decoder = _stream->open();
  if (!_decoder) return;
  size_t total = _stream->frames();
  auto from = static_cast<size_t>(std::max(0.0, from_seconds) * _stream->sample_rate());
  // Starting past the end wraps a looping stream (frame 2500 of 1000 becomes 500). Other streams
  // start at their end, so nothing is queued and service reports the finish. An unknown length, 0,
  // skips this.
  if (total > 0 && from >= total) from = _stream->loop() ? from % total : total;
  if (from > 0) _decoder->seek(from);
  _start_frame = from;
  _played_frames = 0;
  _decoder_done = false;
  _playing = true;
  if (_source == 0) return;
  while (!_free.empty() && !_decoder_done) {
    unsigned b = _free.back();
    if (!fill(b)) break;
    _free.pop_back();
  }
  // When paused, the buffers wait in the queue and set_stream_paused(false) starts the source.
  if (!_paused && !_queued.empty()) alSourcePlay(_source);
}

void AudioStreamPlayer::stop() {
  clear_queue();
  _decoder.reset();
  _playing = false;
}

void AudioStreamPlayer::set_stream_paused(bool paused) {
  if (_paused == paused) return;
  _paused = paused;
  if (_source == 0 || !_playing) return;
  if (paused) {
    alSourcePause(_source);
  } else if (!_queued.empty()) {
    alSourcePlay(_source);
  }
}

double AudioStreamPlayer::playback_position() const {
  if (!_stream || !_playing) return 0.0;
  ALint offset = 0;
  if (_source != 0 && !_queued.empty()) alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
  // Adds the start frame, the frames of buffers already taken back and the offset within the
  // current queue. Starting at 48000 with two full buffers done and an offset of 1000 gives 57192,
  // or about 1.19 s at 48 kHz.
  size_t pos = _start_frame + _played_frames + size_t(std::max(0, offset));
  size_t total = _stream->frames();
  if (total > 0 && _stream->loop()) pos %= total;
  return double(pos) / _stream->sample_rate();
}

// Fills one buffer and queues it, reading across the loop point so there is no gap: a looping
// 1000-frame sound is read four times in full, then for 96 frames. Returns false, with the buffer
// not queued, when there are no frames left.
bool AudioStreamPlayer::fill(unsigned buffer) {
  if (!_decoder || _decoder_done) return false;
  _scratch.resize(BUFFER_FRAMES * 2);
  size_t got = 0;
  // One empty read is normal: a decoder that stopped exactly at a buffer's end gives 0 frames
  // before its rewind.
  bool wrapped_empty = false;
  while (got < BUFFER_FRAMES) {
    size_t n = _decoder->read(_scratch.data() + got * 2, BUFFER_FRAMES - got);
    got += n;
    if (got == BUFFER_FRAMES) break;
    // At the end: start over when looping (a stream that yields nothing after a restart is
    // empty and ends instead of spinning).
    if (!_stream->loop() || (n == 0 && wrapped_empty) || !_decoder->seek(0)) {
      _decoder_done = true;
      break;
    }
    wrapped_empty = n == 0;
  }
  if (got == 0) return false;
  alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, _scratch.data(),
               static_cast<ALsizei>(got * 2 * sizeof(float)), _stream->sample_rate());
  alSourceQueueBuffers(_source, 1, &buffer);
  // The count is kept because the last buffer may be short, and service adds it to _played_frames.
  _queued.emplace_back(buffer, got);
  return true;
}

bool AudioStreamPlayer::service() {
  if (!_playing) return false;
  if (_source == 0) {
    // No mixer: a sound that cannot be heard ends at once, so waiting code goes on.
    if (!_stream->loop()) {
      _playing = false;
      _decoder.reset();
      return true;
    }
    return false;
  }
  ALint processed = 0;
  alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0 && !_queued.empty()) {
    ALuint b = 0;
    alSourceUnqueueBuffers(_source, 1, &b);
    auto it = std::find_if(_queued.begin(), _queued.end(), [&](auto& q) { return q.first == b; });
    if (it != _queued.end()) {
      _played_frames += it->second;
      _queued.erase(it);
    }
    _free.push_back(b);
  }
  while (!_free.empty() && !_decoder_done) {
    if (!fill(_free.back())) break;
    _free.pop_back();
  }
  ALint state = 0;
  alGetSourcei(_source, AL_SOURCE_STATE, &state);
  // A paused source is not in the playing state either; without the _paused test it would be
  // restarted below.
  if (state == AL_PLAYING || _paused) return false;
  if (!_queued.empty()) {
    alSourcePlay(_source);  // ran dry before the refill: carry on
    return false;
  }
  // Reached only with an empty queue, so the last buffer has been heard in full before the end is
  // reported.
  if (_decoder_done) {
    _playing = false;
    _decoder.reset();
    return true;
  }
  return false;
}

}  // namespace engine
