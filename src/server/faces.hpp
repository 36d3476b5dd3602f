#pragma once
// Where a room's dice come from. Every number a roll draws (a face 1..6, and 1..5 when a third six
// is turned into no six) is asked of the room's face source through the rules core's roll, and
// written into the room's log, so that a restarted server replays the same game.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ludo::server {

// What a draw is for: the room, the version its roll event will have, the seat rolling, and which
// draw of that roll it is (0 the face, 1 the replacement of a third six).
struct DrawContext {
    std::string room;
    std::int64_t version = 0;
    int seat = 0;
    int draw = 0;
};

class FaceSource {
public:
    virtual ~FaceSource() = default;
    // A uniform number from lo to hi.
    virtual int Draw(const DrawContext& context, int lo, int hi) = 0;
};

// The server's own random source (the operating system's random numbers).
std::unique_ptr<FaceSource> MakeRandomFaces();

// Makes the face source of a new or reloaded room.
using FaceSourceFactory = std::function<std::unique_ptr<FaceSource>(const std::string& room)>;

}  // namespace ludo::server
