// The "gallery" scene: every picture of assets/art on one screen with its name under it, both boards
// on top, so that the art of both themes can be checked in one screenshot.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/ui.hpp"
#include "engine/view.hpp"

namespace ludo::app {

namespace {

namespace fs = std::filesystem;
using engine::Vec2;

// The numbers in the value of `attribute` within the first tag of an SVG, e.g. viewBox="0 0 100 60".
std::vector<float> AttributeNumbers(const std::string& svg, const std::string& attribute) {
    std::vector<float> out;
    const size_t tag = svg.find("<svg");
    if (tag == std::string::npos) return out;
    const size_t close = svg.find('>', tag);
    size_t at = svg.find(" " + attribute + "=", tag);
    if (at == std::string::npos || at > close) return out;
    at = svg.find_first_of("\"'", at);
    const size_t end = at == std::string::npos ? at : svg.find(svg[at], at + 1);
    if (end == std::string::npos) return out;
    std::string value = svg.substr(at + 1, end - at - 1);
    for (char& c : value)
        if (c == ',') c = ' ';
    const char* p = value.c_str();
    char* next = nullptr;
    for (float v = std::strtof(p, &next); next != p; v = std::strtof(p, &next)) {
        out.push_back(v);
        p = next;
    }
    return out;
}

// Width over height of an SVG from its viewBox (or width and height); 1 when neither reads.
float AspectOf(const fs::path& file) {
    const auto text = engine::ReadWholeFile(file);
    if (!text) return 1;
    const auto box = AttributeNumbers(*text, "viewBox");
    if (box.size() == 4 && box[2] > 0 && box[3] > 0) return box[2] / box[3];
    const auto w = AttributeNumbers(*text, "width"), h = AttributeNumbers(*text, "height");
    if (!w.empty() && !h.empty() && w[0] > 0 && h[0] > 0) return w[0] / h[0];
    return 1;
}

fs::path ArtFolder(engine::Scene& scene) {
    if (auto* folder = dynamic_cast<engine::FolderResources*>(scene.devices().resources)) return folder->Root() / "assets/art";
    return engine::FolderResources::FindRoot("/proc/self/exe") / "assets/art";
}

// A picture centred on a point of the reference canvas (pixels, top-left origin), fitted in a box.
void Place(engine::Scene& scene, const std::string& image, Vec2 centre, float box, float aspect, const char* layer) {
    auto& obj = scene.CreateObject(image);
    const Vec2 world = engine::Scene::CanvasToWorld(engine::Scene::ReferenceToCanvas(centre));
    obj.localPosition = {world.x, world.y, 0};
    auto& sprite = obj.AddComponent<engine::SpriteRenderer>();
    const float w = aspect >= 1 ? box : box * aspect, h = aspect >= 1 ? box / aspect : box;
    sprite.sprite = {"art/" + image, {w / engine::kPixelsPerUnit, h / engine::kPixelsPerUnit}};
    sprite.sortingLayer = layer;
}

void Caption(engine::Scene& scene, engine::SceneObject& canvas, const std::string& text, Vec2 centre, float width) {
    auto& obj = scene.CreateObject("Caption " + text, &canvas);
    const Vec2 c = engine::Scene::ReferenceToCanvas(centre);
    obj.localPosition = {c.x, c.y, 0};
    obj.AddComponent<engine::UIRect>().size = {width, 24};
    auto& label = obj.AddComponent<engine::UIText>();
    label.text = text;
    label.fontSize = 9;
    label.color = engine::Color::FromHex(0x1B2329FF);
}

// A long name breaks after the underscore nearest its middle, so neighbouring captions keep apart.
std::string TwoLines(const std::string& name) {
    if (name.size() <= 13) return name;
    size_t best = std::string::npos;
    for (size_t i = name.find('_'); i != std::string::npos; i = name.find('_', i + 1))
        if (best == std::string::npos || std::abs(static_cast<long>(i) - static_cast<long>(name.size() / 2)) <
                                             std::abs(static_cast<long>(best) - static_cast<long>(name.size() / 2)))
            best = i;
    return best == std::string::npos ? name : name.substr(0, best + 1) + "\n" + name.substr(best + 1);
}

void BuildGallery(engine::Scene& scene) {
    scene.sortingLayers = {"Default", "Board", "Dice", "PlayerNormal", "Highlighted", "Moving", "Badges"};
    const fs::path folder = ArtFolder(scene);
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path().filename());
    if (files.empty()) engine::Log("Gallery: no art found in " + folder.string());
    std::sort(files.begin(), files.end());

    // A mid-grey backdrop, so that the white art of the bright theme and the slate art of the dark one
    // both stand out.
    auto& backdrop = scene.CreateObject("Backdrop");
    auto& backdropSprite = backdrop.AddComponent<engine::SpriteRenderer>();
    // Stretched so far that only the panel's plain inside is on screen.
    backdrop.localPosition = {0, -0.126f, 0};
    backdropSprite.sprite = {"art/panel.svg", {6.8f, 12.6f}};
    backdropSprite.color = engine::Color::FromHex(0x9AA4AEFF);

    auto& canvas = scene.CreateObject("GalleryCanvas");
    canvas.AddComponent<engine::Canvas>();

    // Both boards side by side along the top.
    const float boardBox = 206, boardTop = 6;
    int boardIndex = 0;
    std::vector<std::string> rest;
    for (const auto& f : files) {
        if (f.rfind("board_", 0) == 0 && boardIndex < 2) {
            const Vec2 centre{120.0f + 240.0f * static_cast<float>(boardIndex++), boardTop + boardBox / 2};
            Place(scene, f, centre, boardBox, AspectOf(folder / f), "Board");
            Caption(scene, canvas, fs::path(f).stem().string(), {centre.x, boardTop + boardBox + 9}, 230);
        } else {
            rest.push_back(f);
        }
    }

    // Everything else in a grid below, the name under each picture.
    const int columns = 6;
    const float top = boardTop + boardBox + 20, cellW = engine::kReferenceWidth / columns;
    const int rows = std::max(1, (static_cast<int>(rest.size()) + columns - 1) / columns);
    const float cellH = std::min(80.0f, (engine::kReferenceHeight - top - 2) / static_cast<float>(rows));
    const float box = std::min(cellW, cellH) - 24;
    for (size_t i = 0; i < rest.size(); ++i) {
        const float x = cellW * (static_cast<float>(i % columns) + 0.5f);
        const float y = top + cellH * static_cast<float>(i / columns);
        Place(scene, rest[i], {x, y + box / 2 + 2}, box, AspectOf(folder / rest[i]), "Default");
        Caption(scene, canvas, TwoLines(fs::path(rest[i]).stem().string()), {x, y + box + 14}, cellW - 2);
    }
}

SceneRegistration registration{"gallery", BuildGallery};

}  // namespace

}  // namespace ludo::app
