/*
 * Flattens the scene tree into one list of draw items, in drawing order. BuildDrawList first runs
 * CollectWorld, which gathers sprites and world texts with their sort keys and sets canvases
 * aside. After sorting both, it lets CollectUI append each canvas's items directly, so UI always
 * follows the world. Text items point at the scene's own UIText components, so the list is valid
 * only while those live.
 */
#include "engine/draw.hpp"

#include <algorithm>

#include "engine/scene.hpp"
#include "engine/sprite.hpp"
#include "engine/ui.hpp"
#include "engine/view.hpp"

namespace engine {

namespace {

struct WorldEntry {
    int layer;
    int order;
    // Position in the walk, from one counter shared by the whole scene. It is unique, so it
    // settles ties between equal layer and order.
    int tree;
    DrawItem item;
};

void CollectWorld(const Scene& scene, const SceneObject& obj, const Transform2D& parent, int& tree,
                  std::vector<WorldEntry>& out, std::vector<const Canvas*>& canvases) {
    // Returning before the child loop hides the whole subtree, whatever the children's own active
    // flags say.
    if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
    if (const auto* canvas = obj.GetComponent<Canvas>()) {
        canvases.push_back(canvas);
        return;  // UI is drawn in canvas space afterwards
    }
    const Transform2D world = parent * obj.LocalMatrix();
    for (const auto& c : obj.Components()) {
        const auto* s = dynamic_cast<const SpriteRenderer*>(c.get());
        if (!s || s->sprite.Empty()) continue;
        // Read right to left: the unit square is scaled to the sprite's size, placed in the world,
        // then scaled to canvas pixels. The size is not part of `world`, so children do not
        // inherit it.
        const Transform2D toCanvas = Transform2D::TRS({0, 0}, 0, {kPixelsPerUnit, kPixelsPerUnit}) * world *
                                     Transform2D::TRS({0, 0}, 0, s->sprite.size);
        out.push_back({scene.SortingLayerIndex(s->sortingLayer), s->orderInLayer, tree++,
                       {DrawItem::Kind::Sprite, s->sprite.image, toCanvas, s->color, nullptr}});
    }
    if (const auto* label = obj.GetComponent<WorldText>()) {
        const auto* rect = obj.GetComponent<UIRect>();
        const auto* text = obj.GetComponent<UIText>();
        if (rect && text && !text->text.empty()) {
            const Transform2D toCanvas = Transform2D::TRS({0, 0}, 0, {kPixelsPerUnit, kPixelsPerUnit}) * world *
                                         Transform2D::TRS({0, 0}, 0, rect->size);
            out.push_back({scene.SortingLayerIndex(label->sortingLayer), label->orderInLayer, tree++,
                           {DrawItem::Kind::Text, "", toCanvas, text->color, text}});
        }
    }
    for (const auto& ch : obj.Children()) CollectWorld(scene, *ch, world, tree, out, canvases);
}

// The canvas box a transformed unit square covers.
struct Box {
    Vec2 min, max;
    // Strict comparisons, so boxes that only share an edge do not meet: 0 to 10 and 10 to 20 are
    // apart.
    bool Meets(const Box& o) const { return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y; }
};
Box BoundsOf(const Transform2D& t) {
    // Starts inside out, so the first corner replaces both limits. The result is axis-aligned: a
    // unit square turned by 45 degrees gets a box about 1.41 wide.
    Box b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (Vec2 corner : {Vec2{-0.5f, -0.5f}, Vec2{0.5f, -0.5f}, Vec2{-0.5f, 0.5f}, Vec2{0.5f, 0.5f}}) {
        const Vec2 p = t.Apply(corner);
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    return b;
}

void CollectUI(const SceneObject& obj, const Transform2D& parent, std::vector<DrawItem>& out, const Box* clip) {
    if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
    const Transform2D m = parent * obj.LocalMatrix();
    // Declared outside the inner blocks because `clip` may point at it until the child loop below
    // has finished.
    Box window;
    if (const auto* rect = obj.GetComponent<UIRect>()) {
        const Transform2D box = m * Transform2D::TRS({0, 0}, 0, rect->size);
        // What lies wholly outside the list's window is not drawn at all.
        if (!clip || BoundsOf(box).Meets(*clip)) {
            // Remembers where this object's items begin, so that only they get the clip box. The
            // image goes in before the text and is therefore drawn beneath it.
            const size_t first = out.size();
            if (const auto* img = obj.GetComponent<UIImage>(); img && (img->texture || !img->sprite.Empty()))
                out.push_back({DrawItem::Kind::Image, img->texture ? std::string() : std::string(img->sprite.image),
                               box, img->color, nullptr, img->texture});
            if (const auto* text = obj.GetComponent<UIText>(); text && !text->text.empty())
                out.push_back({DrawItem::Kind::Text, "", box, text->color, text});
            if (clip)
                for (size_t i = first; i < out.size(); ++i) {
                    out[i].clipped = true;
                    out[i].clipMin = clip->min;
                    out[i].clipMax = clip->max;
                }
        }
        // A scrolling list's window clips everything under it, within any window around it.
        if (obj.GetComponent<ScrollView>()) {
            // Set after the object's own items were added, so a list's own background is clipped
            // by the windows around it, not by its own.
            window = BoundsOf(box);
            if (clip) {
                // Keeps the overlap of the two windows: 0 to 100 within 50 to 200 leaves 50 to
                // 100.
                window.min = {std::max(window.min.x, clip->min.x), std::max(window.min.y, clip->min.y)};
                window.max = {std::min(window.max.x, clip->max.x), std::min(window.max.y, clip->max.y)};
            }
            clip = &window;
        }
    }
    for (const auto& ch : obj.Children()) CollectUI(*ch, m, out, clip);
}

}  // namespace

void BuildDrawList(const Scene& scene, std::vector<DrawItem>& out) {
    out.clear();
    std::vector<WorldEntry> world;
    std::vector<const Canvas*> canvases;
    int tree = 0;
    for (const auto& ch : scene.Root().Children()) CollectWorld(scene, *ch, Transform2D{}, tree, world, canvases);
    std::stable_sort(world.begin(), world.end(), [](const WorldEntry& a, const WorldEntry& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.tree < b.tree;
    });
    for (auto& e : world) out.push_back(std::move(e.item));
    // A stable sort keeps canvases of equal sortingOrder in the order the tree walk found them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (const Canvas* c : canvases) {
        const SceneObject& o = c->gameObject();
        if (!o.ActiveInHierarchy()) continue;
        // Starting from the identity leaves out the matrices of the canvas object and its
        // ancestors, so its children are placed relative to the canvas centre.
        for (const auto& ch : o.Children()) CollectUI(*ch, Transform2D{}, out, nullptr);
    }
}

}  // namespace engine
