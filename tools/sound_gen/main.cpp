// sound_gen <asset root> <piece>: writes one music piece ("menu", "world0", ..., "boss",
// "victory", "death") as Ogg Vorbis, or every short sound ("effects") as WAV, below
// <asset root>/assets/.

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/io/wav.hpp"
#include "sound_gen.hpp"

namespace fs = std::filesystem;
using namespace sound_gen;

namespace {

// Moves a finished file over its target. The writers put the temporary beside the target, so this
// is a rename within one directory, and a failed write leaves the previous asset whole.
bool replace_file(const fs::path& tmp, const fs::path& target) {
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec)
    std::fprintf(stderr, "sound_gen: cannot move %s: %s\n", tmp.c_str(), ec.message().c_str());
  return !ec;
}

bool write_wav(const fs::path& path, const Buffer& mono) {
  fs::create_directories(path.parent_path());
  const fs::path tmp = path.string() + ".tmp";
  std::vector<int16_t> pcm;
  pcm.reserve(mono.size());
  for (float v : mono) {
    // The clamp keeps loud voices from overflowing int16: 1.0 and above become 32767, -1.0 and
    // below become -32767.
    const double c = std::clamp<double>(v, -1.0, 1.0);
    pcm.push_back(static_cast<int16_t>(std::lround(c * 32767.0)));
  }
  const std::string bytes = engine::encode_wav(pcm, 1, RATE);
  std::ofstream f(tmp, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closes before testing the stream, because buffered bytes may reach the disk only here and a
  // full disk would otherwise pass as success.
  f.close();
  if (!f) {
    std::fprintf(stderr, "sound_gen: cannot write %s\n", tmp.c_str());
    return false;
  }
  return replace_file(tmp, path);
}

// Encodes stereo floats as one variable-bitrate Vorbis stream in an Ogg container. The length
// comes from the left channel alone, so `s.r` must hold at least as many samples.
bool write_ogg(const fs::path& path, const Stereo& s, float quality) {
  fs::create_directories(path.parent_path());
  const fs::path tmp = path.string() + ".tmp";
  std::ofstream f(tmp, std::ios::binary);
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, RATE, quality) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "tumblo sound_gen");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x7b1);
  ogg_packet header, comm, code;
  // The three header packets must come first and in this order. The flush loop below forces them
  // out, so audio data starts on a fresh page, as Vorbis in Ogg requires.
  vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comm);
  ogg_stream_packetin(&os, &code);
  ogg_page og;
  auto put = [&](const ogg_page& page) {
    f.write(reinterpret_cast<const char*>(page.header), page.header_len);
    f.write(reinterpret_cast<const char*>(page.body), page.body_len);
  };
  while (ogg_stream_flush(&os, &og) != 0) put(og);
  const size_t n = s.l.size();
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    const size_t chunk = std::min<size_t>(4096, n - done);
    // A zero-length write tells the encoder that the input has ended. For 10000 frames the chunks
    // are 4096, 4096, 1808 and then 0; an empty buffer goes straight to 0.
    if (chunk == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
      std::memcpy(buf[0], s.l.data() + done, chunk * sizeof(float));
      std::memcpy(buf[1], s.r.data() + done, chunk * sizeof(float));
      vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
      done += chunk;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          put(og);
          // Only the page flagged as last ends the outer loop, since the encoder can still hold
          // audio after the final chunk.
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  // The block goes before the dsp state, and the info last, since the dsp state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  f.close();
  if (!f) {
    std::fprintf(stderr, "sound_gen: cannot write %s\n", tmp.c_str());
    return false;
  }
  return replace_file(tmp, path);
}

fs::path music_path(const fs::path& root, const std::string& name) {
  // "boss" gives assets/audio_v2/music_boss.ogg, while "world0" gives assets/music_v12/world0.ogg.
  if (name == "boss" || name == "victory" || name == "death") {
    return root / "assets/audio_v2" / ("music_" + name + ".ogg");
  }
  return root / "assets/music_v12" / (name + ".ogg");
}

}  // namespace

// Returns 2 for a bad command line or an unknown piece, 1 when a write fails and 0 on success.
// Effects are written one by one, so a failure leaves the earlier ones in place.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sound_gen <asset root> <piece|effects>\n");
    return 2;
  }
  const fs::path root = argv[1];
  const std::string job = argv[2];
  if (job == "effects") {
    for (const auto& [rel, samples] : render_effects()) {
      if (!write_wav(root / rel, samples)) return 1;
    }
    return 0;
  }
  for (const MusicPiece& piece : music_pieces()) {
    if (piece.name != job) continue;
    return write_ogg(music_path(root, job), render_music(job), 0.3f) ? 0 : 1;
  }
  std::fprintf(stderr, "sound_gen: unknown piece %s\n", job.c_str());
  return 2;
}
