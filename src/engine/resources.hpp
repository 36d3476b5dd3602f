#pragma once
// The game's text resources (board data and the like), by name.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace engine {

// Text resources by name, e.g. "PositionsData/01" is the file PositionsData/01.json under the root.
class IResources {
public:
    virtual ~IResources() = default;
    virtual std::optional<std::string> Text(const std::string& name) const = 0;
};

class FolderResources : public IResources {
public:
    explicit FolderResources(std::filesystem::path root) : root_(std::move(root)) {}
    std::optional<std::string> Text(const std::string& name) const override;
    const std::filesystem::path& Root() const { return root_; }
    // The game's data folder (it holds PositionsData/ and assets/), looked for in this order:
    // $LUDO_DATA_DIR when set (and then nowhere else); beside the executable (a build folder);
    // `installedData` taken from the executable's folder (an installed prefix: ../share/ludo from
    // bin/). Nothing, and `error` saying where it looked, when none holds the data.
    static std::optional<std::filesystem::path> FindDataRoot(const std::filesystem::path& executable,
                                                             std::string& error);
    // FindDataRoot, or the executable's folder when the data is nowhere (callers that must not go on
    // without it ask FindDataRoot first).
    static std::filesystem::path FindRoot(const std::filesystem::path& executable);
    // Whether `folder` holds the game's data.
    static bool HoldsGameData(const std::filesystem::path& folder);

private:
    std::filesystem::path root_;
};

class MemoryResources : public IResources {
public:
    std::optional<std::string> Text(const std::string& name) const override;
    std::map<std::string, std::string> texts;
};

}  // namespace engine
