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
    int tree;
    DrawItem item;
};

void CollectWorld(const Scene& scene, const SceneObject& obj, const Transform2D& parent, int& tree,
                  std::vector<WorldEntry>& out, std::vector<const Canvas*>& canvases) {
    if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
    if (const auto* canvas = obj.GetComponent<Canvas>()) {
        canvases.push_back(canvas);
        return;  // UI is drawn in canvas space afterwards
    }
    const Transform2D world = parent * obj.LocalMatrix();
    for (const auto& c : obj.Components()) {
        const auto* s = dynamic_cast<const SpriteRenderer*>(c.get());
        if (!s || s->sprite.Empty()) continue;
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

void CollectUI(const SceneObject& obj, const Transform2D& parent, std::vector<DrawItem>& out) {
    if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
    const Transform2D m = parent * obj.LocalMatrix();
    if (const auto* rect = obj.GetComponent<UIRect>()) {
        const Transform2D box = m * Transform2D::TRS({0, 0}, 0, rect->size);
        if (const auto* img = obj.GetComponent<UIImage>(); img && (img->texture || !img->sprite.Empty()))
            out.push_back({DrawItem::Kind::Image, img->texture ? std::string() : std::string(img->sprite.image), box,
                           img->color, nullptr, img->texture});
        if (const auto* text = obj.GetComponent<UIText>(); text && !text->text.empty())
            out.push_back({DrawItem::Kind::Text, "", box, text->color, text});
    }
    for (const auto& ch : obj.Children()) CollectUI(*ch, m, out);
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
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (const Canvas* c : canvases) {
        const SceneObject& o = c->gameObject();
        if (!o.ActiveInHierarchy()) continue;
        for (const auto& ch : o.Children()) CollectUI(*ch, Transform2D{}, out);
    }
}

}  // namespace engine
