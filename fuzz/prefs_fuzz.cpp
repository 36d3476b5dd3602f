// Preferences files: any bytes as prefs.json. A file that reads must write out and read back as the
// same preferences, keeping what the game does not know, and its one-line form never takes more
// room than the file did.
// max_len: 262145 (the largest preferences file read, and one byte more)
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
    for (const bool compact : {false, true}) {
        const std::string written = engine::FilePrefs::Text(read, compact);
        if (compact && written.size() > text.size() + 1) std::abort();
        engine::FilePrefs::Contents again;
        if (!engine::FilePrefs::Parse(written, again, error)) std::abort();
        if (again.values != read.values || again.others != read.others || again.dropped != 0) std::abort();
    }
    return 0;
}
