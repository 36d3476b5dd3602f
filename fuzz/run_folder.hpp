#pragma once
// A temporary folder for a fuzz target's whole run, made on first use and removed at exit.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

// `name` goes into the folder's name (ludo_fuzz_NAME_XXXXXX under the temporary folder).
inline const std::filesystem::path& RunFolder(const char* name) {
    static const struct Dir {
        std::filesystem::path path;
        explicit Dir(const char* n) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / (std::string("ludo_fuzz_") + n + "_XXXXXX")).string();
            if (!::mkdtemp(pattern.data())) std::abort();
            path = pattern;
        }
        ~Dir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } dir(name);
    return dir.path;
}

}  // namespace fuzz
