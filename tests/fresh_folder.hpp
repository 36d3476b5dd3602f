#pragma once
// A new empty folder of a test's own under the system's temporary folder.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace ludo::test {

// Makes `ludo_<what>_` plus six unique characters under the temporary folder; an empty path when
// it cannot be made.
inline std::filesystem::path FreshFolder(const std::string& what) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("ludo_" + what + "_XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace ludo::test
