#include "server/faces.hpp"

#include <random>

namespace ludo::server {

namespace {
// Each number straight from the operating system's random source, so that no player can work the
// next faces out from the ones seen.
class RandomFaces final : public FaceSource {
public:
    int Draw(const DrawContext&, int lo, int hi) override {
        std::uniform_int_distribution<int> pick(lo, hi);
        return pick(device_);
    }

private:
    std::random_device device_;
};
}  // namespace

std::unique_ptr<FaceSource> MakeRandomFaces() { return std::make_unique<RandomFaces>(); }

}  // namespace ludo::server
