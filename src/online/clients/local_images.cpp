// The local image downloader: a link's last path segment names a picture in the backend folder's
// images/ folder, so that a local backend can stand in for the web hosts of its links.
#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "online/clients/forms.hpp"
#include "online/clients/local_files.hpp"
#include "online/clients/picture_decode.hpp"
#include "online/clients/url.hpp"
#include "online/clients/worker.hpp"

namespace ludo::clients {

namespace {

// Both downloads share Fetch and differ in where the picture is decoded: Download leaves it to the
// main thread through PostDecoded, DownloadIcon does it on the worker through PostIcon.
class LocalImages : public IImageDownloader {
public:
    LocalImages(const ServicesSettings& s, const ClientContext& c)
        : folder_(s.backendFolder / "images"), maxBytes_(s.maxImageBytes), codec_(c.codec), poster_(c.mainThread) {}
    // Running tasks use folder_, codec_ and poster_ through `this`, so they must end before the
    // members go.
    ~LocalImages() override { worker_.Stop(); }

    void Download(const std::string& url, std::function<void(std::optional<engine::Image>)> done) override {
        // `url` is captured by value, since the caller's string may be gone by the time the task
        // runs.
        worker_.Run([this, url, done = std::move(done)]() mutable {
            std::string name;
            std::optional<std::string> bytes = Fetch(url, name);
            // `name` stays empty when Fetch fails, but then there are no bytes either and the
            // message built from it is not logged.
            PostDecoded(poster_, codec_, std::move(bytes), "Picture not used: " + name + ": ", std::move(done));
        });
    }

    void DownloadIcon(const std::string& url, int width, int height, std::function<void(std::optional<std::string>)> done) override {
        worker_.Run([this, url, width, height, done = std::move(done)]() mutable {
            std::string name;
            std::optional<std::string> bytes = Fetch(url, name);
            PostIcon(poster_, codec_, std::move(bytes), width, height, "Picture not used: " + name + ": ", std::move(done));
        });
    }

private:
    // Turns a link into the bytes of a file in folder_. `file` is set only on success; each
    // failure is logged here, so callers just pass the empty result on.
    std::optional<std::string> Fetch(const std::string& url, std::string& file) const {
        std::string why;
        const auto parsed = Url::Parse(url, &why);
        if (!parsed) {
            engine::Log("Picture not fetched: " + engine::Quoted(why));
            return std::nullopt;
        }
        // Cuts off a query: "/a/cat.png?v=2" becomes "/a/cat.png". Without a '?' find gives npos
        // and the whole path is kept.
        std::string path = parsed->path.substr(0, parsed->path.find('?'));
        // "/a/cat.png" gives "cat.png". Without a slash npos + 1 wraps to 0 and the whole text is
        // the name; a path ending in a slash gives an empty name.
        const std::string name = path.substr(path.rfind('/') + 1);
        // The name comes from a link, so it must pass this check before it is joined to folder_
        // and opened.
        if (!engine::FolderStorage::IsSafeName(name)) {
            engine::Log("Picture not fetched: the link " + engine::Quoted(url) + " names no picture file");
            return std::nullopt;
        }
        std::string bytes;
        switch (ReadLimited(folder_ / name, maxBytes_, bytes, why)) {
            case FileRead::Missing:
                engine::Log("Picture not fetched: no " + (folder_ / name).string());
                return std::nullopt;
            case FileRead::Failed:
                engine::Log("Picture not fetched: " + why);
                return std::nullopt;
            case FileRead::Ok:
                break;
        }
        file = (folder_ / name).string();
        return bytes;
    }

    std::filesystem::path folder_;
    std::size_t maxBytes_;
    const engine::IImageCodec* codec_;
    MainThreadPoster poster_;
    Worker worker_{4};
};

}  // namespace

std::unique_ptr<IImageDownloader> MakeLocalImages(const ServicesSettings& s, const ClientContext& c) {
    return std::make_unique<LocalImages>(s, c);
}

}  // namespace ludo::clients
