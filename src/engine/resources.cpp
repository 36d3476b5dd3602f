#include "engine/resources.hpp"

#include <cstdlib>

#include "engine/storage.hpp"

namespace engine {

namespace fs = std::filesystem;

std::optional<std::string> FolderResources::Text(const std::string& name) const {
    // Resource names are fixed by the game; still, never leave the resource folder.
    if (name.find("..") != std::string::npos || name.empty() || name.front() == '/') return std::nullopt;
    return ReadWholeFile(root_ / (name + ".json"));
}

bool FolderResources::HoldsGameData(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder / "PositionsData", ec) && fs::is_directory(folder / "assets", ec);
}

std::optional<fs::path> FolderResources::FindDataRoot(const fs::path& executable, std::string& error) {
    error.clear();
    if (const char* v = std::getenv("LUDO_DATA_DIR"); v && *v) {
        if (HoldsGameData(v)) return fs::path(v);
        error = std::string("LUDO_DATA_DIR is ") + v + ", which holds no PositionsData/ and assets/";
        return std::nullopt;
    }
    std::error_code ec;
    // The real file, so that a link to the executable (or a moved prefix) still finds its own data.
    const fs::path program = fs::weakly_canonical(executable, ec);
    const fs::path dir = program.parent_path();
    // LUDO_INSTALLED_DATA: the data folder as seen from the installed executable's folder.
    const fs::path installed = (dir / LUDO_INSTALLED_DATA).lexically_normal();
    for (const fs::path& c : {dir, installed})
        if (HoldsGameData(c)) return c;
    error = "the game's data (PositionsData/ and assets/) is neither in " + installed.string() + " nor beside " +
            program.string() + "; LUDO_DATA_DIR can name its folder";
    return std::nullopt;
}

fs::path FolderResources::FindRoot(const fs::path& executable) {
    std::string error;
    if (auto found = FindDataRoot(executable, error)) return *found;
    std::error_code ec;
    return fs::weakly_canonical(executable, ec).parent_path();
}

std::optional<std::string> MemoryResources::Text(const std::string& name) const {
    auto it = texts.find(name);
    if (it == texts.end()) return std::nullopt;
    return it->second;
}

}  // namespace engine
