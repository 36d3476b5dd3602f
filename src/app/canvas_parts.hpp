#pragma once
// The small pieces the scene builders put on the canvas: a sized rectangle, a picture, a text and
// picture buttons, with the screens' shared colours. Sizes and positions are canvas pixels.
#include <string>

#include "engine/math.hpp"
#include "engine/scene.hpp"
#include "engine/ui.hpp"

namespace ludo {
class AudioFX;
}

namespace ludo::app::canvas {

inline engine::Color Hex(unsigned rgb) { return engine::Color::FromHex((rgb << 8) | 0xFFu); }

inline const engine::Color kInkLight = Hex(0x37474F);   // captions on the Bright theme
inline const engine::Color kInkDark = Hex(0xECEFF1);    // captions on the Dark theme
inline const engine::Color kPanelDark = Hex(0x37474F);  // dialog plates on the Dark theme

// An object with a canvas rectangle of `size` at `pos` under `parent`.
engine::SceneObject& Rect(engine::Scene& s, const std::string& name, engine::SceneObject* parent, engine::Vec2 pos,
                          engine::Vec2 size);

// A picture from the art folder; unless it `takesTaps`, taps go through it to the control it decorates.
engine::UIImage& Image(engine::Scene& s, const std::string& name, engine::SceneObject* parent, engine::Vec2 pos,
                       engine::Vec2 size, const std::string& file, bool takesTaps = false);

// A flat box of one colour: one white pixel stretched and tinted, since a picture of a screen's
// size would cost megabytes for a flat colour. Unless it `takesTaps`, taps go through it.
engine::UIImage& Flat(engine::Scene& s, const std::string& name, engine::SceneObject* parent, engine::Vec2 pos,
                      engine::Vec2 size, engine::Color color, bool takesTaps = false);

// A text in the Bright theme's ink.
engine::UIText& Text(engine::Scene& s, const std::string& name, engine::SceneObject* parent, engine::Vec2 pos,
                     engine::Vec2 size, const std::string& text, float fontSize, bool bold = false,
                     engine::UIText::Align align = engine::UIText::Align::Center);
// A centred text in `color`.
engine::UIText& Text(engine::Scene& s, const std::string& name, engine::SceneObject* parent, engine::Vec2 pos,
                     engine::Vec2 size, const std::string& text, float fontSize, engine::Color color,
                     bool bold = false);

// A line of text centred across the whole canvas at height `y`, in the Dark theme's ink (the tools'
// screens are dark); returns its object.
engine::SceneObject& Caption(engine::Scene& s, engine::SceneObject& parent, const std::string& name,
                             const std::string& text, float y, float fontSize);

// A picture button that plays the click cue (when there is audio).
engine::UIButton& Button(engine::Scene& s, const std::string& name, engine::SceneObject* parent, engine::Vec2 pos,
                         engine::Vec2 size, const std::string& file, AudioFX* audio);
// A square one, `size` pixels wide.
engine::UIButton& Button(engine::Scene& s, const std::string& name, engine::SceneObject* parent, engine::Vec2 pos,
                         float size, const std::string& file, AudioFX* audio);

// A pill button in `color` with a white bold word on it, named "Label", that plays the click cue.
engine::UIButton& WordButton(engine::Scene& s, const std::string& name, engine::SceneObject* parent,
                             engine::Vec2 pos, engine::Vec2 size, const std::string& word, engine::Color color,
                             AudioFX* audio);

}  // namespace ludo::app::canvas
