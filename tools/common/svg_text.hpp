#pragma once

#include <cstdio>
#include <string>

namespace tumblo::tools {

/// printf into a std::string (SVG fragments).
template <class... A>
std::string fmt(const char* f, A... a) {
  const int n = std::snprintf(nullptr, 0, f, a...);
  std::string s(static_cast<size_t>(n), '\0');
  std::snprintf(s.data(), s.size() + 1, f, a...);
  return s;
}

/// A whole SVG document of `w` × `h` px around `body`.
inline std::string svg_doc(int w, int h, const std::string& body) {
  return fmt("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
             "viewBox=\"0 0 %d %d\">",
             w, h, w, h) +
         body + "</svg>";
}

}  // namespace tumblo::tools
