#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The user command-line arguments: each is a bare switch ("--x") or a name and a value joined
/// by "=" ("--name=value"). Names are given with or without the leading "--".
class Args {
 public:
  /// No arguments.
  Args() = default;
  /// These arguments, in order.
  explicit Args(std::vector<std::string> args) : _args(std::move(args)) {}
  /// The arguments after the program name; when a lone "--" is present, only those after it.
  static Args from_main(int argc, const char* const* argv);

  /// True when a switch "--name" or an argument "--name=…" is present.
  bool has(std::string_view name) const;
  /// True when the bare switch "--name" (no "=") is present.
  bool has_switch(std::string_view name) const;
  /// The text after "=" of the first "--name=…", or nullopt when there is none.
  std::optional<std::string> value(std::string_view name) const;
  /// The text after "=" of the last "--name=…", or nullopt when there is none.
  std::optional<std::string> last_value(std::string_view name) const;
  /// The first value of "--name=…", or `fallback` when absent.
  std::string value_or(std::string_view name, std::string_view fallback) const;
  /// Every value of "--name=…", in order.
  std::vector<std::string> values(std::string_view name) const;
  /// All arguments exactly as given.
  const std::vector<std::string>& all() const { return _args; }
  /// Number of arguments.
  size_t size() const { return _args.size(); }

 private:
  std::vector<std::string> _args;
};

}  // namespace engine
