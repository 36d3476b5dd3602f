/*
 * Turns PNG and JPEG bytes into RGBA pixels without row padding, and such pixels back into PNG
 * bytes held in a string. Decoding first reads the size from the header with plain byte
 * arithmetic, so that broken, empty and oversized pictures are refused before SDL2_image allocates
 * anything for them. Only then does it take codecMutex, load, convert and copy. Encoding takes the
 * same mutex and lets SDL2_image write through a stream whose callbacks fill a StringSink on the
 * caller's stack.
 */
#include "platform/image_codec.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>

namespace ludo::platform {

namespace {

// SDL2_image keeps shared state per format (its lazily set-up decoders), so pictures are decoded
// and encoded one at a time, whichever thread asks.
std::mutex codecMutex;

// The result is false whatever happens, so a bool function can give its reason and refuse in one
// statement; `why` may be null.
bool Fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

// Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more would not
// fit after moving 24 bits. The bytes 00 00 01 00 give 256.
std::uint32_t Big32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The picture's size from its header, before any pixel is decoded; false for anything else.
bool HeaderSize(std::string_view bytes, const char*& type, std::uint32_t& w, std::uint32_t& h, std::string* why) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 8 && std::memcmp(b, kPng, 8) == 0) {
        // 24 bytes reach the end of the height: 8 of signature, 4 of chunk length, 4 of chunk
        // type, 4 of width and 4 of height.
        if (bytes.size() < 24 || std::memcmp(b + 12, "IHDR", 4) != 0) return Fail(why, "a broken PNG header");
        // Every chunk whole, up to the end chunk: the PNG reader reads a chunk that runs past the
        // end as if the bytes were there, and one such chunk kept it reading forever.
        for (size_t i = 8;;) {
            // 12 bytes are a chunk's length, type and checksum fields. This test must come first,
            // or the subtraction in the next one could wrap around.
            if (i + 12 > bytes.size()) return Fail(why, "a PNG cut short (no end chunk)");
            const std::uint32_t length = Big32(b + i);
            if (length > bytes.size() - i - 12) return Fail(why, "a PNG cut short (a chunk runs past the end)");
            if (std::memcmp(b + i + 4, "IEND", 4) == 0) break;
            // A 13-byte IHDR at 8 puts the next chunk at 8 + 12 + 13 = 33. The file size limit in
            // Decode keeps the 32-bit sum from overflowing.
            i += 12 + length;
        }
        type = "PNG";
        w = Big32(b + 16);
        h = Big32(b + 20);
        return true;
    }
    if (bytes.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff) {
        // JPEG: walk the segments to the first start-of-frame, which holds the size.
        size_t i = 2;
        while (i + 4 <= bytes.size()) {
            if (b[i] != 0xff) return Fail(why, "a broken JPEG");
            const unsigned char marker = b[i + 1];
            // A marker may be preceded by extra 0xff fill bytes, so the walk moves on by one byte
            // and looks again.
            if (marker == 0xff) {
                ++i;
                continue;
            }
            const size_t len = (size_t{b[i + 2]} << 8) | b[i + 3];
            // 0xc4, 0xc8 and 0xcc lie inside the start-of-frame range but are not frame headers,
            // so they are skipped like other segments.
            const bool sof = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
            if (sof) {
                // Nine bytes cover marker (2), length (2), sample precision (1), height (2) and
                // width (2); the height comes first.
                if (i + 9 > bytes.size()) return Fail(why, "a broken JPEG");
                type = "JPG";
                h = (std::uint32_t{b[i + 5]} << 8) | b[i + 6];
                w = (std::uint32_t{b[i + 7]} << 8) | b[i + 8];
                return true;
            }
            // The length counts its own two bytes but not the marker, so less than 2 is impossible
            // and the step is 2 + len: a length of 16 at i = 2 leads to 20.
            if (len < 2) return Fail(why, "a broken JPEG");
            i += 2 + len;
        }
        return Fail(why, "a JPEG without a size");
    }
    return Fail(why, "not a PNG or JPEG picture");
}

// An SDL stream that appends to a string, for PNG encoding into memory.
struct StringSink {
    std::string bytes;
    // May lie past the end of `bytes` after a seek; the next write then grows the string and the
    // gap is filled with zeros.
    size_t pos = 0;
};

Sint64 SinkSize(SDL_RWops* rw) { return static_cast<Sint64>(static_cast<StringSink*>(rw->hidden.unknown.data1)->bytes.size()); }
// A target before the start gives -1 and leaves the position as it was. With 100 bytes held, -10
// from the end moves to 90.
Sint64 SinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* s = static_cast<StringSink*>(rw->hidden.unknown.data1);
    Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? static_cast<Sint64>(s->pos) : static_cast<Sint64>(s->bytes.size());
    const Sint64 to = base + offset;
    if (to < 0) return -1;
    s->pos = static_cast<size_t>(to);
    return to;
}
size_t SinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
// Overwrites from the position on and grows the string only by what is lacking: 8 bytes at
// position 4 of a 10-byte string make it 12. The result counts items, not bytes, as SDL expects.
size_t SinkWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* s = static_cast<StringSink*>(rw->hidden.unknown.data1);
    const size_t n = size * count;
    if (s->pos + n > s->bytes.size()) s->bytes.resize(s->pos + n);
    std::memcpy(s->bytes.data() + s->pos, data, n);
    s->pos += n;
    return count;
}
// Frees the stream only; the string belongs to EncodePng, which still reads it after the close.
int SinkClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

std::optional<engine::Image> SdlImageCodec::Decode(std::string_view bytes, const engine::ImageLimits& limits,
                                                   std::string* why) const {
    // SDL_RWFromConstMem takes its length as an int, so a larger size could not be passed on.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        Fail(why, "a picture file too large to read");
        return std::nullopt;
    }
    const char* type = nullptr;
    std::uint32_t w = 0, h = 0;
    if (!HeaderSize(bytes, type, w, h, why)) return std::nullopt;
    if (w == 0 || h == 0) {
        Fail(why, "a picture of no pixels");
        return std::nullopt;
    }
    if (w > static_cast<std::uint32_t>(limits.maxWidth) || h > static_cast<std::uint32_t>(limits.maxHeight)) {
        Fail(why, "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels, larger than " +
                      std::to_string(limits.maxWidth) + " x " + std::to_string(limits.maxHeight));
        return std::nullopt;
    }
    std::lock_guard lock(codecMutex);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        Fail(why, SDL_GetError());
        return std::nullopt;
    }
    // The 1 hands the stream to SDL2_image, which closes it on failure too, so no path here frees
    // it.
    SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, type);
    if (!loaded) {
        Fail(why, std::string("not decoded: ") + IMG_GetError());
        return std::nullopt;
    }
    // RGBA32 means the bytes R, G, B, A in memory on either byte order, which is the layout copied
    // out below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Fail(why, SDL_GetError());
        return std::nullopt;
    }
    engine::Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may be longer than its w * 4 bytes of pixels.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                    static_cast<const unsigned char*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

std::optional<std::string> SdlImageCodec::EncodePng(const engine::Image& image) const {
    // The surface below trusts the sizes it is given, so the buffer must match them exactly: 2 x 3
    // pixels need 24 bytes.
    if (image.Empty() || image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return std::nullopt;
    std::lock_guard lock(codecMutex);
    // The surface borrows the image's pixels rather than copying them; freeing it leaves them
    // alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                                              image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return std::nullopt;
    StringSink sink;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SDL_FreeSurface(surface);
        return std::nullopt;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &sink;
    rw->size = SinkSize;
    rw->seek = SinkSeek;
    rw->read = SinkRead;
    rw->write = SinkWrite;
    rw->close = SinkClose;
    // The 1 makes the save close the stream through SinkClose, so `rw` must not be used after this
    // call.
    const int rc = IMG_SavePNG_RW(surface, rw, 1);
    SDL_FreeSurface(surface);
    if (rc != 0 || sink.bytes.empty()) return std::nullopt;
    return std::move(sink.bytes);
}

// SDL keeps its error text per thread, freed with threads it made itself but not with others.
void SdlImageCodec::ForgetThreadState() const { SDL_TLSCleanup(); }

const SdlImageCodec& ImageCodec() {
    static const SdlImageCodec codec;
    return codec;
}

}  // namespace ludo::platform
