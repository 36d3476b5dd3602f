// Preferences files: any bytes as prefs.json. A file that reads must write out and read back as the
// same preferences, keeping what the game does not know.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/devices.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::FilePrefs::Contents read;
    std::string error;
    if (!engine::FilePrefs::Parse(text, read, error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    engine::FilePrefs::Contents again;
    if (!engine::FilePrefs::Parse(engine::FilePrefs::Text(read), again, error)) std::abort();
    if (again.values != read.values || again.others != read.others) std::abort();
    return 0;
}
