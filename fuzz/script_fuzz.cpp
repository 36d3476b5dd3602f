// Scripts: any bytes as a script's text. A refusal names a line of the text and shows no control
// byte; a script that parses has steps in line order.
// max_len: 262144 (scripts, a few kilobytes each, with room to spare)
// seeds: tests/scripts (the end-to-end scripts)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ludo::app::ScriptError error;
    const auto script = ludo::app::ParseScript(text, error);
    if (!script) {
        const std::string shown = error.Text();
        for (char c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
        long lines = 1;
        for (char c : text) lines += c == '\n';
        if (error.line < 1 || error.line > lines) std::abort();
        return 0;
    }
    int last = 0;
    for (const auto& step : script->steps) {
        if (step.line <= last) std::abort();
        last = step.line;
        if (step.kind == ludo::app::ScriptStep::Kind::Wait &&
            !(step.seconds >= 0 && step.seconds <= ludo::app::ScriptRunner::kLongestWait))
            std::abort();
    }
    return 0;
}
