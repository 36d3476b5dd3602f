// Replays a fuzz target's inputs without libFuzzer, so that every build (gcc too) runs them as an
// ordinary test: each file named, and each file under each folder named, in name order, is given to
// the target once. A target that finds a fault aborts, as under libFuzzer; a file or folder that
// cannot be read fails the run, naming it, and so does a run that was given no input at all.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool Replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path named = argv[i];
        std::error_code ec;
        if (fs::is_directory(named, ec)) {
            for (fs::recursive_directory_iterator it(named, ec), end; !ec && it != end; it.increment(ec))
                if (it->is_regular_file(ec)) files.push_back(it->path());
        } else if (fs::is_regular_file(named, ec)) {
            files.push_back(named);
        } else {
            ec = std::make_error_code(std::errc::no_such_file_or_directory);
        }
        if (ec) {
            std::fprintf(stderr, "replay: cannot read %s: %s\n", named.c_str(), ec.message().c_str());
            return 1;
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        if (!Replay(file)) {
            std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
            return 1;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    std::printf("replay: %zu inputs\n", files.size());
    return 0;
}
