// Drawing cost of a frame of the game's size in SDL's software renderer at 540 x 960: the board,
// 16 pieces with shadow and plus sign, 4 dice with their icons and about 30 UI items with text.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "engine/engine.hpp"
#include "platform/renderer.hpp"

namespace {

using engine::SceneObject;

// Indexed by corner in BuildFrame to form a picture name: corner 0 gives art/piece_red_bright.svg.
const char* kColours[] = {"red", "blue", "green", "yellow"};

// Adds an object with a square sprite, size units on a side, placed relative to parent, or at the
// top of the scene when parent is null.
SceneObject& SpriteObject(engine::Scene& s, const std::string& name, SceneObject* parent, engine::Vec2 at,
                          const std::string& image, float size, const char* layer, int order = 0) {
    auto& o = s.CreateObject(name, parent);
    o.localPosition = {at.x, at.y, 0};
    auto& r = o.AddComponent<engine::SpriteRenderer>();
    r.sprite = {image, {size, size}};
    r.sortingLayer = layer;
    r.orderInLayer = order;
    return o;
}

// Puts the frame together from plain engine objects, without the game's own setup, and begins the
// scene, so callers can draw at once. Names matter here: DrawFrames looks up Dice1 to Dice4 and
// their DiceFace children.
void BuildFrame(engine::Scene& s) {
    s.sortingLayers = {"Default", "Board", "Dice", "PlayerNormal", "Highlighted", "Moving", "Badges"};
    auto& board = SpriteObject(s, "BoardPicture", nullptr, {0, 0}, "art/board_bright.svg", 5.4f, "Board");
    const engine::Vec2 homes[] = {{-1.62f, -1.62f}, {-1.62f, 1.62f}, {1.62f, 1.62f}, {1.62f, -1.62f}};
    const engine::Vec2 spots[] = {{-0.27f, 0.27f}, {0.27f, 0.27f}, {-0.27f, -0.27f}, {0.27f, -0.27f}};
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 4; ++k) {
            // Half the pieces at home, half out on the track.
            const engine::Vec2 at = k < 2 ? homes[c] + spots[k] : engine::Vec2{(k * 3 + c - 7) * 0.36f, (c - 2) * 0.36f};
            // Names run from Piece00 to Piece33. On the track, c = 1 and k = 2 give x = (6 + 1 -
            // 7) * 0.36 = 0 and y = (1 - 2) * 0.36 = -0.36, relative to the board at the origin.
            auto& piece = s.CreateObject("Piece" + std::to_string(c) + std::to_string(k), &board);
            piece.localPosition = {at.x, at.y, 0};
            auto& scale = s.CreateObject("Scale", &piece);
            // The three sprites share one layer, so their orders 0, 1 and 2 put the shadow at the
            // bottom and the plus sign on top.
            SpriteObject(s, "Shadow", &scale, {0.02f, -0.03f}, "art/piece_shadow.svg", 0.42f, "PlayerNormal", 0);
            SpriteObject(s, "Color", &scale, {0, 0}, std::string("art/piece_") + kColours[c] + "_bright.svg", 0.42f,
                         "PlayerNormal", 1);
            SpriteObject(s, "PlusSign", &scale, {0, 0}, "art/piece_plus.svg", 0.2f, "PlayerNormal", 2);
        }
    }
    // The dice stay clear of the board: its edge is at 5.4 / 2 = 2.7, and a die centred at 3.25
    // reaches in to 3.25 - 0.36 = 2.89.
    const engine::Vec2 dice[] = {{-1.62f, -3.25f}, {-1.62f, 3.25f}, {1.62f, 3.25f}, {1.62f, -3.25f}};
    for (int d = 0; d < 4; ++d) {
        auto& die = s.CreateObject("Dice" + std::to_string(d + 1));
        die.localPosition = {dice[d].x, dice[d].y, 0};
        // Each die shows a different picture, dice_3.svg to dice_6.svg, so no face reuses
        // another's art.
        SpriteObject(s, "DiceFace", &die, {0, 0}, "art/dice_" + std::to_string(d + 3) + ".svg", 0.72f, "Dice", 0);
        SpriteObject(s, "DiceIcon", &die, {0, 0}, "art/dice_icon.svg", 0.72f * 0.6f, "Dice", 1);
    }
    auto& canvas = s.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    const char* icons[] = {"home_button", "sound_on", "rate_button", "privacy_button", "exit_button"};
    for (int i = 0; i < 20; ++i) {
        auto& o = s.CreateObject("Image" + std::to_string(i), &canvas);
        // Five to a row: i = 7 gives x = -200 + 200 = 0 and y = 380 - 30 = 350. Rows are 30 apart
        // and images 44 high, so neighbouring rows overlap by 14.
        o.localPosition = {-200.0f + 100.0f * static_cast<float>(i % 5), 380.0f - 30.0f * static_cast<float>(i / 5), 0};
        o.AddComponent<engine::UIRect>().size = {44, 44};
        o.AddComponent<engine::UIImage>().sprite = {std::string("art/") + icons[i % 5] + ".svg", {44, 44}};
    }
    for (int i = 0; i < 10; ++i) {
        auto& o = s.CreateObject("Text" + std::to_string(i), &canvas);
        o.localPosition = {0, -300.0f - 12.0f * static_cast<float>(i), 0};
        o.AddComponent<engine::UIRect>().size = {300, 30};
        auto& t = o.AddComponent<engine::UIText>();
        // Odd texts carry colour markup and every third is bold, so plain, bold and two-coloured
        // text are all in the frame.
        t.text = i % 2 ? "Player <color=#FF5A5AFF>Red</color> rolled a six" : "Turn " + std::to_string(i);
        t.fontSize = 18;
        t.bold = i % 3 == 0;
    }
    s.Begin();
}

// The software renderer into an off-screen surface, as `ludo --headless` draws.
struct Offscreen {
    // Must stay declared before sdl: members are initialised in declaration order, and the
    // software renderer is created on this surface.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    Offscreen() { TTF_Init(); }
    ~Offscreen() {
        // The renderer goes before the surface it draws into.
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        TTF_Quit();
    }
    static ludo::platform::RendererOptions Options() {
        return {engine::FolderResources::FindRoot("/proc/self/exe") / "assets", {}, {}, {}};
    }
};

// Times building the draw list and drawing it together, for a scene that has already begun. The
// setup, the lookups and three warm-up draws stay outside the timing.
void DrawFrames(benchmark::State& state, engine::Scene& scene, bool rolling) {
    // Declared before renderer, so it is destroyed after it, while SDL's renderer and the font
    // library are still open.
    Offscreen out;
    ludo::platform::Renderer renderer(out.sdl, Offscreen::Options());
    std::vector<engine::DrawItem> items;
    std::vector<SceneObject*> faces;
    // A scene without these dice leaves faces empty, and a die without a DiceFace child may add a
    // null, which the loop below passes over.
    for (int d = 1; d <= 4; ++d)
        if (auto* f = scene.Find("Dice" + std::to_string(d))) faces.push_back(f->FindChild("DiceFace"));
    engine::BuildDrawList(scene, items);
    for (int i = 0; i < 3; ++i) renderer.Draw(items);  // art made at its size, as after the first frames
    float angle = 0;
    for (auto _ : state) {
        if (rolling) {
            // Every die turning and shrinking, as in a roll: rotated, resampled drawing each frame.
            angle += 7;
            for (auto* f : faces)
                if (f) {
                    f->rotation = angle;
                    // The sine takes radians, so the scale swings between 0.3 and 0.9. At 7 a
                    // frame, a full swing takes about 2 * 3.14 * 50 / 7 = 45 frames.
                    f->localScale = {0.6f + 0.3f * std::sin(angle / 50), 0.6f + 0.3f * std::sin(angle / 50), 1};
                }
        }
        // Rebuilt on every frame even when nothing has moved, so a still scene pays for it too.
        engine::BuildDrawList(scene, items);
        renderer.Draw(items);
        benchmark::ClobberMemory();
    }
    state.counters["items"] = static_cast<double>(items.size());
}

void BM_DrawGameFrame(benchmark::State& state) {
    engine::Scene scene;
    BuildFrame(scene);
    DrawFrames(state, scene, false);
}
BENCHMARK(BM_DrawGameFrame)->Unit(benchmark::kMillisecond);

void BM_DrawGameFrameDiceRolling(benchmark::State& state) {
    engine::Scene scene;
    BuildFrame(scene);
    DrawFrames(state, scene, true);
}
BENCHMARK(BM_DrawGameFrameDiceRolling)->Unit(benchmark::kMillisecond);

// The first frame of a new renderer: every picture and text is rasterised.
void BM_FirstFrame(benchmark::State& state) {
    engine::Scene scene;
    BuildFrame(scene);
    Offscreen out;
    std::vector<engine::DrawItem> items;
    engine::BuildDrawList(scene, items);
    for (auto _ : state) {
        // Made anew in each iteration so that no art carries over from the last one. Its
        // construction and destruction are timed as well, but the draw list is not, being built
        // once above.
        ludo::platform::Renderer renderer(out.sdl, Offscreen::Options());
        renderer.Draw(items);
    }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond);

// The registered game scene itself, four seats in play.
void BM_DrawRegisteredGameScene(benchmark::State& state) {
    auto build = ludo::app::FindScene("Game");
    if (!build) {
        state.SkipWithError("no game scene is registered");
        return;
    }
    // The devices and resources are declared before the scene that uses them, so they outlive it.
    engine::HeadlessDevices devices;
    engine::FolderResources resources(engine::FolderResources::FindRoot("/proc/self/exe"));
    devices.resources = &resources;
    engine::Scene scene(devices.Get());
    build(scene);
    scene.Begin();
    scene.Advance(0.1);
    // The order matters: four players are chosen first, then play is pressed. A name that is not
    // found, or has no UIRect, is passed over silently, and the check further down catches a game
    // that did not start.
    for (const char* name : {"PlayersFour", "PlayButton"})
        if (auto* o = scene.Find(name, true))
            if (auto* rect = o->GetComponent<engine::UIRect>())
                scene.Tap(engine::Scene::CanvasToReference(rect->CentreCanvas()));
    scene.Advance(1.0);
    // A frame of the selection screen would measure the wrong thing.
    const SceneObject* board = scene.Find("GameplayBoard");
    // The board must be there and active, and Piece33 must exist, or the benchmark ends with an
    // error instead of a figure for another screen.
    if (!board || !board->ActiveInHierarchy() || !scene.Find("Piece33")) {
        state.SkipWithError("the four-seat game did not start");
        return;
    }
    DrawFrames(state, scene, false);
}
BENCHMARK(BM_DrawRegisteredGameScene)->Unit(benchmark::kMillisecond);

}  // namespace
