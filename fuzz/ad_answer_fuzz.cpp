// Advertisements' answers: any bytes as an ad server's answer to a creative request. An answer is a
// creative only when it is a JSON object with a headline; the creative holds that answer's texts.
// max_len: 65536 (the most of an answer the ad client reads)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/json.hpp"
#include "online/clients/ad_display.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const auto creative = ludo::clients::ParseAdCreative(answer);
    if (!creative) return 0;
    const auto j = engine::ParseJson(answer);
    if (!j || !j->is_object() || creative->headline.empty() || j->at("headline") != creative->headline) std::abort();
    for (const char* key : {"body", "link"}) {
        const std::string& got = key[0] == 'b' ? creative->body : creative->link;
        const auto it = j->find(key);
        if (it != j->end() && it->is_string() ? it->get<std::string>() != got : !got.empty()) std::abort();
    }
    return 0;
}
