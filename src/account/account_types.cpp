/*
 * Checks the form of ids and tokens and creates new operation ids. The checks that take JSON
 * accept a value of whatever type and test for a string first, because get_ref throws on a type
 * mismatch. They judge the text alone, not whether the service knows the id.
 */
#include "src/account/account_types.hpp"

#include <cctype>

#include "engine/io/base64.hpp"
#include "engine/io/random_bytes.hpp"

namespace tumblo {
namespace {

// 32 bytes are 256 bits; at 6 bits a character that takes 43 characters without padding, so a
// result of new_operation_id passes valid_token.
constexpr size_t TOKEN_LENGTH = 43;
constexpr size_t RUN_ID_MAX = 128;
constexpr size_t UUID_GROUPS[] = {8, 4, 4, 4, 12};

bool url_safe_char(char c) {
  // The cast matters: std::isalnum is undefined for a negative char other than EOF.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

}  // namespace

bool valid_token(const engine::Json& value) {
  if (!value.is_string()) return false;
  const std::string& s = value.get_ref<const std::string&>();
  if (s.size() != TOKEN_LENGTH) return false;
  for (char c : s)
    if (!url_safe_char(c)) return false;
  return true;
}

// Walks the text group by group with one running position, checking the bound before each read, so
// short text fails without reading past its end.
bool valid_uuid(const engine::Json& value) {
  if (!value.is_string()) return false;
  const std::string& s = value.get_ref<const std::string&>();
  size_t pos = 0;
  for (size_t g = 0; g < std::size(UUID_GROUPS); ++g) {
    if (g > 0) {
      if (pos >= s.size() || s[pos] != '-') return false;
      ++pos;
    }
    for (size_t i = 0; i < UUID_GROUPS[g]; ++i, ++pos)
      if (pos >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[pos]))) return false;
  }
  // A full match ends at 36 (32 digits and 4 hyphens); longer text is refused here.
  return pos == s.size();
}

bool valid_public_uid(const engine::Json& value) {
  if (!value.is_string()) return false;
  const std::string& s = value.get_ref<const std::string&>();
  if (s.size() != 10) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool valid_run_id(std::string_view value) {
  if (value.empty() || value.size() > RUN_ID_MAX) return false;
  // Neither "." nor "/" passes, so an accepted id cannot add a path step to a file name.
  for (char c : value)
    if (!url_safe_char(c)) return false;
  return true;
}

std::string new_operation_id() {
  auto bytes = engine::random_bytes(32);
  return bytes ? engine::base64url_encode(*bytes) : std::string();
}

std::string strip_spaces(std::string_view text) {
  // [a, b) shrinks from both ends; text of white space alone ends with a == b and gives "".
  size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return std::string(text.substr(a, b - a));
}

}  // namespace tumblo
