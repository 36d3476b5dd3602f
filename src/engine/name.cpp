#include "engine/name.hpp"

#include <mutex>
#include <ostream>
#include <unordered_set>

namespace engine {

namespace {
struct Names {
    std::mutex mutex;  // scenes may be built on several threads (tests do)
    std::unordered_set<std::string> texts;  // nodes never move, so pointers to them stay valid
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
    text_ = &*names.texts.emplace(text).first;
}

std::ostream& operator<<(std::ostream& out, const Name& name) { return out << name.str(); }

}  // namespace engine
