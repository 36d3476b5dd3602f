// Remote settings (remote_config.json, or the body of a fetch): any bytes as the flat JSON object of
// key to value. A refusal always says why.
// max_len: 1048576 (the largest settings answer read)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "online/clients/config_values.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto values = ludo::clients::ConfigValues::ParseFlat(body, &why);
    if (!values && why.empty()) std::abort();
    return 0;
}
