#pragma once

#include <string>
#include <vector>

namespace hero_gen {

/// One generated file: its path under the build tree and its bytes.
struct OutputFile {
  std::string path;   ///< Relative path ("data/models/....json", "assets/cp21c_eyes/....png").
  std::string bytes;  ///< File contents.
};

/// Every baked hero file (five base files, five hero class files) and every eye atlas, in a fixed
/// order; equal on every run.
std::vector<OutputFile> generate_outputs();

}  // namespace hero_gen
