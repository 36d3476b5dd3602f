// The promoted-games list, as the database root and the game's cache (zorvikgames.json) hold it:
// any bytes as its text. A list that reads must write out and read back as the same list; a
// refusal always says why.
// max_len: 1048576 (the largest database answer read)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "online/zorvik_games.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto games = ludo::ParseZorvikGames(text, &why);
    if (!games) {
        if (why.empty()) std::abort();
        return 0;
    }
    const auto again = ludo::ParseZorvikGames(ludo::ToJsonText(*games));
    if (!again || !(*again == *games)) std::abort();
    return 0;
}
