/*
 * Looks up options by scanning the stored argument list on each query, with no index built
 * beforehand. Queries strip an optional "--" from the requested name, then compare it with the
 * name part of each argument. Arguments that are not options yield an empty name, so an empty
 * request has to be refused.
 */
#include "engine/core/args.hpp"

namespace engine {
namespace {
std::string_view bare(std::string_view name) {
  if (name.substr(0, 2) == "--") name.remove_prefix(2);
  return name;
}

// The name part of "--name" or "--name=value"; empty for anything else.
std::string_view name_of(std::string_view arg) {
  if (arg.size() < 3 || arg.substr(0, 2) != "--") return {};
  arg.remove_prefix(2);
  return arg.substr(0, arg.find('='));
}

// Splits at the first "=", so "--size=a=b" gives "a=b". "--size=" gives an empty text, which
// counts as a value, while "--size" gives nullopt.
std::optional<std::string_view> value_part(std::string_view arg, std::string_view name) {
  if (name.empty() || name_of(arg) != name) return std::nullopt;
  size_t eq = arg.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return arg.substr(eq + 1);
}
}  // namespace

Args Args::from_main(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  for (size_t i = 0; i < args.size(); ++i) {
    // The first lone "--" ends the scan: "app x -- --a" keeps just "--a", and a "--" in last place
    // leaves no arguments.
    if (args[i] == "--") return Args(std::vector<std::string>(args.begin() + i + 1, args.end()));
  }
  return Args(std::move(args));
}

bool Args::has(std::string_view name) const {
  name = bare(name);
  if (name.empty()) return false;
  for (const auto& a : _args)
    if (name_of(a) == name) return true;
  return false;
}

bool Args::has_switch(std::string_view name) const {
  name = bare(name);
  if (name.empty()) return false;
  for (const auto& a : _args)
    if (name_of(a) == name && a.find('=') == std::string::npos) return true;
  return false;
}

std::optional<std::string> Args::value(std::string_view name) const {
  name = bare(name);
  for (const auto& a : _args)
    if (auto v = value_part(a, name)) return std::string(*v);
  return std::nullopt;
}

std::optional<std::string> Args::last_value(std::string_view name) const {
  name = bare(name);
  for (auto it = _args.rbegin(); it != _args.rend(); ++it)
    if (auto v = value_part(*it, name)) return std::string(*v);
  return std::nullopt;
}

std::string Args::value_or(std::string_view name, std::string_view fallback) const {
  auto v = value(name);
  return v ? *v : std::string(fallback);
}

std::vector<std::string> Args::values(std::string_view name) const {
  name = bare(name);
  std::vector<std::string> out;
  for (const auto& a : _args)
    if (auto v = value_part(a, name)) out.emplace_back(*v);
  return out;
}

}  // namespace engine
