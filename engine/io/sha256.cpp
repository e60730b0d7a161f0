/*
 * Computes SHA-256 through OpenSSL's EVP interface and gives it as hex text. Memory and file input
 * share one path: start_digest makes a context, updates feed it, finish_digest closes it and
 * formats the result. The memory version reports failure as an empty string, the file version as
 * nullopt.
 */
#include "engine/io/sha256.hpp"

#include <fstream>
#include <memory>
#include <vector>

#include <openssl/evp.h>

namespace engine {

namespace {

struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

std::string to_hex(const unsigned char* d, unsigned n) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (unsigned i = 0; i < n; ++i) {
    out[2 * i] = DIGITS[d[i] >> 4];
    out[2 * i + 1] = DIGITS[d[i] & 15];
  }
  return out;
}

MdCtx start_digest() {
  MdCtx ctx(EVP_MD_CTX_new());
  // A context that cannot be initialised is freed here, so callers have only null to test for.
  if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) ctx.reset();
  return ctx;
}

std::optional<std::string> finish_digest(EVP_MD_CTX* ctx) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  if (EVP_DigestFinal_ex(ctx, md, &len) != 1) return std::nullopt;
  return to_hex(md, len);
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  MdCtx ctx = start_digest();
  // A digest of memory can only fail when OpenSSL itself is broken.
  if (!ctx || EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1) return {};
  return finish_digest(ctx.get()).value_or(std::string());
}

std::optional<std::string> sha256_file_hex(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  MdCtx ctx = start_digest();
  if (!ctx) return std::nullopt;
  std::vector<char> buf(64 * 1024);
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    std::streamsize got = in.gcount();
    // The last read can come up short and fail the stream, yet its bytes count: 100000 bytes
    // arrive as 65536 and then 34464.
    if (got > 0 && EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<size_t>(got)) != 1) {
      return std::nullopt;
    }
  }
  // Reading a folder "opens" but fails with badbit; only a clean end of file counts.
  if (in.bad() || !in.eof()) return std::nullopt;
  return finish_digest(ctx.get());
}

}  // namespace engine
