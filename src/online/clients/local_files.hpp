#pragma once
// Reading the local backend's files, with a size limit.
#include <cstddef>
#include <filesystem>
#include <string>

namespace ludo::clients {

enum class FileRead { Ok, Missing, Failed };

// Reads the whole file into `out`. Missing: there is no such file. Failed (and `why`): it cannot be
// read, is not a regular file, or is larger than `maxBytes`.
FileRead ReadLimited(const std::filesystem::path& file, std::size_t maxBytes, std::string& out, std::string& why);

}  // namespace ludo::clients
