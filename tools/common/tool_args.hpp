#pragma once

#include <optional>
#include <string_view>

#include "engine/core/args.hpp"

namespace tumblo::tools {

/// Longest run a tool plays for "--seconds=" (s): one day of frames still fits an int.
inline constexpr double MAX_SECONDS = 86400.0;

/// The whole text `text` as a real number; nothing when it is empty, has anything after the
/// number, or is not finite.
std::optional<double> finite_number(std::string_view text);

/// The value of "--seconds=" in `args`, `fallback` when it is absent. A value that is no finite
/// number above 0 and at most MAX_SECONDS answers nothing after "<tool>: --seconds=…" and the
/// reason went to stderr.
std::optional<double> seconds_option(const engine::Args& args, std::string_view tool,
                                     double fallback);

}  // namespace tumblo::tools
