/*
 * Makes Ogg Vorbis test data in memory and measures rendered audio. The encoder runs libvorbis and
 * libogg from headers through blocks of sine to the end of the stream, appending each finished
 * page to one byte vector. The measuring functions take frame ranges over interleaved stereo and
 * stop at the end of the buffer if a range runs past it.
 */
#include "audio_test_util.hpp"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace engine::test {

std::vector<uint8_t> encode_ogg_sine(double hz, double seconds, double amplitude, int rate,
                                     int channels) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Non-zero means the encoder cannot handle this rate and channel count. The test run stops here,
  // as there would be nothing to decode.
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.6f) != 0) std::abort();
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);
  auto append = [&](const ogg_page& pg) {
    out.insert(out.end(), pg.header, pg.header + pg.header_len);
    out.insert(out.end(), pg.body, pg.body + pg.body_len);
  };
  ogg_packet h, hc, hcode;
  vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
  ogg_stream_packetin(&os, &h);
  ogg_stream_packetin(&os, &hc);
  ogg_stream_packetin(&os, &hcode);
  // Flushing, unlike pageout, forces the headers out at once, so audio data starts on a new page
  // as Vorbis requires.
  ogg_page pg;
  while (ogg_stream_flush(&os, &pg) != 0) append(pg);

  auto total = static_cast<long>(seconds * rate);
  long done = 0;
  const long CHUNK = 1024;
  bool eos = false;
  while (!eos) {
    // Reaches 0 when all samples are handed over. One second at 48000 Hz takes 46 full chunks and
    // one of 896.
    long n = std::min(CHUNK, total - done);
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i) {
        // Counting from done + i keeps the phase continuous across chunks; a jump would add clicks
        // and false crossings.
        auto v = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * hz * double(done + i) / rate));
        for (int c = 0; c < channels; ++c) buf[c][i] = v;
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    } else {
      // Writing zero samples tells libvorbis that the input has ended, so it can mark the last
      // packet.
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &pg) != 0) {
          append(pg);
          if (ogg_page_eos(&pg) != 0) eos = true;
        }
      }
    }
    // Ends the loop even if no page came out with the end mark, after writing whatever is still
    // held back.
    if (n <= 0 && !eos) {
      while (ogg_stream_flush(&os, &pg) != 0) append(pg);
      eos = true;
    }
  }
  // Torn down in reverse: the block and encoder state refer to vi, so it is cleared last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

double channel_rms(const std::vector<float>& stereo, int channel, size_t from, size_t to) {
  double sum = 0.0;
  size_t n = 0;
  for (size_t i = from; i < to && 2 * i + 1 < stereo.size(); ++i, ++n) {
    double v = stereo[2 * i + size_t(channel)];
    sum += v * v;
  }
  return n > 0 ? std::sqrt(sum / double(n)) : 0.0;
}

double channel_frequency(const std::vector<float>& stereo, int channel, size_t from, size_t to,
                         int rate) {
  int crossings = 0;
  size_t first = 0;
  size_t last = 0;
  for (size_t i = from + 1; i < to && 2 * i + 1 < stereo.size(); ++i) {
    float a = stereo[2 * (i - 1) + size_t(channel)];
    float b = stereo[2 * i + size_t(channel)];
    // Strict on one side only, so a sample of exactly 0 is not counted twice.
    if (a < 0.0f && b >= 0.0f) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  // One crossing gives no period to measure, and this also prevents dividing by zero.
  if (crossings < 2) return 0.0;
  // N crossings span N - 1 periods: 11 crossings over 480 frames at 48000 Hz give 10 * 48000 / 480
  // = 1000 Hz.
  return double(crossings - 1) * rate / double(last - first);
}

double peak(const std::vector<float>& stereo, size_t from, size_t to) {
  double p = 0.0;
  for (size_t i = 2 * from; i < 2 * to && i < stereo.size(); ++i) {
    p = std::max(p, double(std::abs(stereo[i])));
  }
  return p;
}

}  // namespace engine::test
