#include "engine/name.hpp"

#include <mutex>
#include <ostream>
#include <unordered_set>

namespace engine {

namespace {
struct TextHash {
    using is_transparent = void;  // looks a text up without first copying it into a string
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct Names {
    std::mutex mutex;  // scenes may be built on several threads (tests do)
    std::unordered_set<std::string, TextHash, std::equal_to<>> texts;  // nodes never move: pointers to them stay valid
};

// Never destroyed: names held by other static objects must stay readable to the very end.
Names& AllNames() {
    static Names* names = new Names;
    return *names;
}
}  // namespace

const std::string& Name::Empty() {
    static const std::string empty;
    return empty;
}

Name::Name(std::string_view text) {
    if (text.empty()) {
        text_ = &Empty();
        return;
    }
    Names& names = AllNames();
    std::lock_guard lock(names.mutex);
    auto it = names.texts.find(text);
    if (it == names.texts.end()) it = names.texts.emplace(text).first;
    text_ = &*it;
}

std::ostream& operator<<(std::ostream& out, const Name& name) { return out << name.str(); }

}  // namespace engine
