/*
 * Builds canvas controls in layers on the engine's own create functions: Button is an Image that
 * takes taps plus a click handler, and WordButton is a Button plus a tinted picture and a label.
 * Each function returns a reference to the part it made, so callers can adjust it or add handlers
 * afterwards.
 */
#include "app/canvas_parts.hpp"

#include <memory>

#include "engine/image_codec.hpp"
#include "ui/audio_fx.hpp"

namespace ludo::app::canvas {

using engine::Color;
using engine::Scene;
using engine::SceneObject;
using engine::Vec2;

SceneObject& Rect(Scene& s, const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size) {
    return engine::CreateRectObject(s, name, parent, pos, size);
}

engine::UIImage& Image(Scene& s, const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size,
                       const std::string& file, bool takesTaps) {
    return engine::CreateImageObject(s, name, parent, pos, size, "art/" + file, Color{1, 1, 1, 1}, takesTaps);
}

engine::UIImage& Flat(Scene& s, const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size, Color color,
                      bool takesTaps) {
    // Made on the first call and shared by every flat box after it. The pixel is white so that the
    // tint alone decides the colour, and const because a change would show in all the boxes.
    static const auto white = [] {
        auto pixel = std::make_shared<engine::Image>();
        pixel->width = pixel->height = 1;
        pixel->rgba = {255, 255, 255, 255};
        return std::shared_ptr<const engine::Image>(pixel);
    }();
    SceneObject& o = Rect(s, name, parent, pos, size);
    auto& img = o.AddComponent<engine::UIImage>();
    img.texture = white;
    img.color = color;
    img.raycastTarget = takesTaps;
    return img;
}

engine::UIText& Text(Scene& s, const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size,
                     const std::string& text, float fontSize, bool bold, engine::UIText::Align align) {
    engine::UIText& t = engine::CreateTextObject(s, name, parent, pos, size, text, fontSize, kInkLight, bold);
    t.align = align;
    return t;
}

engine::UIText& Text(Scene& s, const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size,
                     const std::string& text, float fontSize, Color color, bool bold) {
    // The bool in eighth place selects the overload above, not this one, which would need a Color
    // there. Alignment stays at its centred default.
    engine::UIText& t = Text(s, name, parent, pos, size, text, fontSize, bold);
    t.color = color;
    return t;
}

SceneObject& Caption(Scene& s, SceneObject& parent, const std::string& name, const std::string& text, float y,
                     float fontSize) {
    // The box is 2.4 times the font size high, so size 20 gets 48 pixels.
    return Text(s, name, &parent, {0, y}, {470, fontSize * 2.4f}, text, fontSize, kInkDark).gameObject();
}

engine::UIButton& Button(Scene& s, const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size,
                         const std::string& file, AudioFX* audio) {
    engine::UIImage& img = Image(s, name, parent, pos, size, file, true);
    auto& b = img.gameObject().AddComponent<engine::UIButton>();
    // The cue is the first handler on the button. The pointer is copied into it, so a non-null
    // audio object must outlive the button.
    b.onClick.push_back([audio] {
        if (audio) audio->ButtonClicked();
    });
    return b;
}

engine::UIButton& Button(Scene& s, const std::string& name, SceneObject* parent, Vec2 pos, float size,
                         const std::string& file, AudioFX* audio) {
    return Button(s, name, parent, pos, Vec2{size, size}, file, audio);
}

engine::UIButton& WordButton(Scene& s, const std::string& name, SceneObject* parent, Vec2 pos, Vec2 size,
                             const std::string& word, Color color, AudioFX* audio) {
    engine::UIButton& b = Button(s, name, parent, pos, size, "button.svg", audio);
    b.gameObject().GetComponent<engine::UIImage>()->color = color;
    // The label scales with the button: 200 by 60 gives a box of 184 by 48 and a font size of
    // 25.2.
    Text(s, "Label", &b.gameObject(), {0, 3}, {size.x - 16, size.y - 12}, word, size.y * 0.42f, true).color =
        Color{1, 1, 1, 1};
    return b;
}

}  // namespace ludo::app::canvas
