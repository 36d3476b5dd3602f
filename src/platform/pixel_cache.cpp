/*
 * Keeps rasterised pictures on disk, one file for each combination of source bytes, size and tint.
 * Keep packs a surface into a complete file image and queues it in kept_ under mutex_; WriteKept
 * then hands the queue to a background thread, which writes the files and trims the folder to its
 * cap. Load reads an entry back and gives null for whatever does not match exactly, so a damaged
 * entry costs the caller no more than a missing one.
 */
#include "platform/pixel_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/safe_file.hpp"

namespace ludo::platform {

namespace {
// An entry: this magic, width and height (uint32), a checksum of the pixels (uint64), then the
// ARGB8888 pixels row after row without padding. Everything in the machine's byte order.
constexpr char kMagic[8] = {'L', 'U', 'D', 'O', 'P', 'X', '1', '\n'};
// 8 + 4 + 4 + 8 = 24 bytes; Load and Keep use the fixed offsets 8, 12 and 16 within it.
constexpr std::size_t kHeader = sizeof kMagic + 4 + 4 + 8;
constexpr const char* kSuffix = ".px";

// File names are built from this hash, so changing it makes the entries already on disk
// unreachable.
std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// Four independent lanes, so that a few megabytes take about a millisecond.
std::uint64_t Checksum(const unsigned char* p, std::size_t n) {
    std::uint64_t lane[4] = {0x9e3779b97f4a7c15ull ^ n, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull,
                             0x27d4eb2f165667c5ull};
    std::size_t i = 0;
    // Takes 32 bytes a round, 8 for each lane; of 100 bytes, three rounds take 96 and the last
    // loop takes the other 4.
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k) {
            std::uint64_t w;
            std::memcpy(&w, p + i + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * 0x100000001b3ull;
            // Multiplication carries only upwards, so the high bits are folded back into the low
            // ones.
            lane[k] ^= lane[k] >> 31;
        }
    std::uint64_t h = lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7);
    for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// A read may return less than asked for, so it repeats until n bytes are in; the end of the file
// or an error before that gives false.
bool ReadAll(int fd, void* into, std::size_t n) {
    auto* p = static_cast<char*>(into);
    while (n > 0) {
        const ssize_t got = ::read(fd, p, n);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}
}  // namespace

PixelCache::PixelCache(std::filesystem::path folder, std::uintmax_t cap) : folder_(std::move(folder)), cap_(cap) {}

PixelCache::~PixelCache() {
    // The writer uses this object's members, and destroying a joinable std::thread ends the
    // program. Entries still in kept_ are not written here.
    if (writer_.joinable()) writer_.join();
}

// A 255-byte file at 64 x 32, untinted as ffffffff, gives 16 hash digits followed by
// "-ff-64x32-ffffffff.px".
std::string PixelCache::Key(std::string_view bytes, PixelSize size, std::uint32_t tint) {
    char name[64];
    std::snprintf(name, sizeof name, "%016" PRIx64 "-%zx-%dx%d-%08" PRIx32 "%s", Fnv1a(bytes), bytes.size(), size.w,
                  size.h, tint, kSuffix);
    return name;
}

SDL_Surface* PixelCache::Load(const std::string& key, PixelSize size) const {
    if (!Enabled() || size.w < 1 || size.h < 1 || size.w > kMaxSide || size.h > kMaxSide) return nullptr;
    // O_NOFOLLOW refuses an entry that is a symbolic link, and O_CLOEXEC keeps the descriptor out
    // of programs started meanwhile.
    const int fd = ::open((folder_ / key).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    const std::size_t pixelBytes = static_cast<std::size_t>(size.w) * static_cast<std::size_t>(size.h) * 4;
    struct stat st {};
    unsigned char header[kHeader];
    SDL_Surface* surface = nullptr;
    // The exact length is checked before a surface is made: a 10 x 10 entry must have 24 + 400 =
    // 424 bytes.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) == kHeader + pixelBytes &&
        ReadAll(fd, header, kHeader) && std::memcmp(header, kMagic, sizeof kMagic) == 0) {
        std::uint32_t w, h;
        std::uint64_t sum;
        std::memcpy(&w, header + 8, 4);
        std::memcpy(&h, header + 12, 4);
        std::memcpy(&sum, header + 16, 8);
        if (w == static_cast<std::uint32_t>(size.w) && h == static_cast<std::uint32_t>(size.h))
            surface = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            auto* pixels = static_cast<unsigned char*>(surface->pixels);
            const std::size_t row = static_cast<std::size_t>(size.w) * 4;
            bool ok = true;
            if (static_cast<std::size_t>(surface->pitch) == row) {
                ok = ReadAll(fd, pixels, pixelBytes) && Checksum(pixels, pixelBytes) == sum;
            } else {
                // The checksum covers rows without padding, so for a padded surface the pixels are
                // read and checked in a buffer first, then spread out by pitch.
                std::string all(pixelBytes, '\0');
                ok = ReadAll(fd, all.data(), pixelBytes) &&
                     Checksum(reinterpret_cast<const unsigned char*>(all.data()), pixelBytes) == sum;
                for (int y = 0; ok && y < size.h; ++y)
                    std::memcpy(pixels + static_cast<std::size_t>(y) * surface->pitch, all.data() + y * row, row);
            }
            if (!ok) {
                SDL_FreeSurface(surface);
                surface = nullptr;
            }
        }
    }
    ::close(fd);
    return surface;
}

// ImageCache calls this from several threads at once, so copying and checksumming happen before
// the lock, which covers just the append. The surface stays the caller's, and a null one is
// ignored.
void PixelCache::Keep(const std::string& key, const SDL_Surface* surface) {
    if (!Enabled() || !surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888 || surface->w > kMaxSide ||
        surface->h > kMaxSide)
        return;
    const std::size_t row = static_cast<std::size_t>(surface->w) * 4;
    std::string file(kHeader + row * static_cast<std::size_t>(surface->h), '\0');
    auto* out = reinterpret_cast<unsigned char*>(file.data());
    const auto* pixels = static_cast<const unsigned char*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(out + kHeader + y * row, pixels + static_cast<std::size_t>(y) * surface->pitch, row);
    const std::uint32_t w = static_cast<std::uint32_t>(surface->w), h = static_cast<std::uint32_t>(surface->h);
    const std::uint64_t sum = Checksum(out + kHeader, file.size() - kHeader);
    std::memcpy(out, kMagic, sizeof kMagic);
    std::memcpy(out + 8, &w, 4);
    std::memcpy(out + 12, &h, 4);
    std::memcpy(out + 16, &sum, 8);
    std::lock_guard lock(mutex_);
    kept_.emplace_back(key, std::move(file));
}

void PixelCache::WriteKept() {
    {
        // Released before the join below: the writer takes the same mutex, and waiting for it with
        // the lock held would deadlock. writer_ itself has no lock, so calls to WriteKept must not
        // overlap.
        std::lock_guard lock(mutex_);
        if (kept_.empty()) return;
    }
    // One write at a time; a later call waits for the one before (only after a resize).
    if (writer_.joinable()) writer_.join();
    writer_ = std::thread([this] {
        std::vector<std::pair<std::string, std::string>> entries;
        {
            std::lock_guard lock(mutex_);
            // Taking the whole queue in a swap keeps the lock short, so Keep can go on adding
            // while the files are written.
            entries.swap(kept_);
        }
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        engine::RemoveStaleTemporaryFiles(folder_);  // left by a run killed while writing
        for (const auto& [name, bytes] : entries) engine::WriteFileAtomically(folder_ / name, bytes);
        // Oldest entries go first once the folder is over its cap.
        struct Entry {
            std::filesystem::path path;
            std::filesystem::file_time_type time;
            std::uintmax_t size;
        };
        std::vector<Entry> all;
        std::uintmax_t total = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder_, ec)) {
            if (!e.is_regular_file(ec) || e.path().extension() != kSuffix) continue;
            all.push_back({e.path(), e.last_write_time(ec), e.file_size(ec)});
            total += all.back().size;
        }
        // Age is the time of writing; Load does not renew it, so a much-used old entry still goes
        // first.
        std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
        for (const auto& e : all) {
            if (total <= cap_) break;
            // Only a removal that worked lowers the total. With a cap of 100 and entries of 50, 40
            // and 30, oldest first, removing the 50 leaves 70 and the loop stops.
            if (std::filesystem::remove(e.path, ec)) total -= e.size;
        }
    });
}

}  // namespace ludo::platform
