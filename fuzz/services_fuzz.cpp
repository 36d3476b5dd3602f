// The services' settings file (services.json): any bytes as its text. Reading it never fails the
// game: the settings hold what could be read, and each problem is named.
// max_len: 262144 (the services file, a few hundred bytes, with room to spare)
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.hpp"
#include "online/clients/services_settings.hpp"
#include "run_folder.hpp"

namespace {
const std::filesystem::path& Folder() { return fuzz::RunFolder("services"); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::LogSink quiet([](std::string_view) {});
    const auto& folder = Folder();
    // The harness's own scratch file, not a file of the game.
    std::ofstream(folder / "services.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const auto settings = ludo::LoadServicesSettings(folder, folder, {});
    if (settings.backendFolder.empty()) std::abort();
    return 0;
}
