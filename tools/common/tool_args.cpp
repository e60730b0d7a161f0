/*
 * Parses numbers strictly from command-line text, and builds the range check of "--seconds=" on
 * that parser.
 */
#include "tools/common/tool_args.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.hpp"

namespace tumblo::tools {

std::optional<double> finite_number(std::string_view text) {
  const std::string s(text);
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  // "12s" leaves `end` one character short and is refused, "1e999" sets ERANGE, and "inf" or "nan"
  // parse but are not finite.
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<double> seconds_option(const engine::Args& args, std::string_view tool,
                                     double fallback) {
  const std::optional<std::string> text = args.value("seconds");
  if (!text) return fallback;
  const std::optional<double> v = finite_number(*text);
  // 0 is refused and 86400 accepted; `fallback` is returned above without this check.
  if (v && *v > 0.0 && *v <= MAX_SECONDS) return v;
  char limit[32];
  std::snprintf(limit, sizeof limit, "%g", MAX_SECONDS);
  engine::print_error(std::string(tool) + ": --seconds=" + *text + " is not a number of seconds " +
                      "above 0 and at most " + limit);
  return std::nullopt;
}

}  // namespace tumblo::tools
