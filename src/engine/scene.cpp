/*
 * Runs a live tree of objects and components from first wake to destruction. Structural changes
 * reach components through hooks, which may themselves change the tree, so the code lists the
 * components first, then calls the hooks and rechecks state where it matters. Step drives
 * everything else and calls Begin itself if nobody has. Destroyed objects leave the tree at once
 * but wait in a graveyard until the step ends, which keeps raw pointers collected during that step
 * usable. Counters and flags such as steppedComponents_, wakePending_ and inputWaiting_ let a step
 * with nothing to do skip its tree walks and queue handling.
 */
#include "engine/scene.hpp"

#include <algorithm>
#include <cmath>

#include "engine/sprite.hpp"
#include "engine/tap.hpp"
#include "engine/ui.hpp"
#include "engine/view.hpp"

namespace engine {

// ---- Component -------------------------------------------------------------------------------

RoutineId Component::StartRoutine(Routine routine) {
    Scene& s = scene();
    // The component is recorded as the owner, which is the key StopAllRoutines and DestroyTree
    // later use to end its routines.
    return s.scheduler().Start(this, std::move(routine), s.Time());
}

void Component::StopRoutine(RoutineId id) { scene().scheduler().Stop(id); }

void Component::StopAllRoutines() { scene().scheduler().StopAll(this); }

// ---- SceneObject -----------------------------------------------------------------------------

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_ || o->destroyed_) return false;
    return true;
}

// The vectors are iterated directly, so fn must not add or remove components or children. The
// callers here only collect pointers and run hooks afterwards.
void SceneObject::ForEachComponent(const std::function<void(Component&)>& fn) {
    for (auto& c : components_) fn(*c);
    for (auto& ch : children_) ch->ForEachComponent(fn);
}

void SceneObject::ForEachObject(const std::function<void(SceneObject&)>& fn) {
    fn(*this);
    for (auto& ch : children_) ch->ForEachObject(fn);
}

void SceneObject::CollectToggled(bool top, std::vector<Component*>& out) {
    // The top object's own flag is not tested: when it is being switched off, active_ is already
    // false, and testing it would leave the list empty.
    if (!top && !active_) return;
    for (auto& c : components_)
        if (c->awoken_ && c->activeHooks_) out.push_back(c.get());
    for (auto& ch : children_) ch->CollectToggled(false, out);
}

// wasActive must be read before the flag or parent changes, because the old state cannot be worked
// out afterwards.
void SceneObject::PropagateActive(bool wasActive) {
    const bool now = ActiveInHierarchy();
    if (now == wasActive) return;
    // Descendants whose own flag is off were inactive before and stay so. The hooks may change the
    // tree, so the components are listed first.
    std::vector<Component*> affected;
    CollectToggled(true, affected);
    // Destroy moves objects to the graveyard instead of freeing them, so pointers later in this
    // list can still be read after a hook destroys their object.
    for (Component* c : affected) {
        // An earlier hook may have destroyed or toggled this one's object again.
        if (c->object_->ActiveInHierarchy() != now || (!now && c->object_->destroyed_)) continue;
        if (now) c->OnEnable(); else c->OnDisable();
    }
}

void SceneObject::SetActive(bool active) {
    if (active == active_) return;
    // Under an inactive parent this is false both before and after, so only the flag changes and
    // no hook runs until the parent is switched on.
    const bool before = ActiveInHierarchy();
    active_ = active;
    PropagateActive(before);
}

SceneObject* SceneObject::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[index].get();
}

SceneObject* SceneObject::FindChild(const std::string& name) const {
    for (const auto& ch : children_)
        if (ch->name_ == name) return ch.get();
    return nullptr;
}

SceneObject* SceneObject::FindDescendant(const std::string& name) {
    if (name_ == name) return this;
    for (auto& ch : children_)
        if (auto* f = ch->FindDescendant(name)) return f;
    return nullptr;
}

void SceneObject::SetParent(SceneObject* parent) {
    if (!parent) parent = &scene_->Root();
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so it also rejects making an object its own
    // parent. The root is refused here too, since every parent chain in its tree ends at it.
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // never under its own descendant
    const bool was = ActiveInHierarchy();
    std::unique_ptr<SceneObject> self;
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [this](const auto& p) { return p.get() == this; });
        // Ownership is taken out before the slot is erased; erasing a slot that still owned this
        // object would delete it in the middle of its own method.
        self = std::move(*it);
        sib.erase(it);
    }
    parent_ = parent;
    parent->children_.push_back(std::move(self));
    // Moving between two active parents calls no hooks; moving from an active to an inactive one
    // calls OnDisable, and the reverse calls OnEnable.
    PropagateActive(was);
}

Transform2D SceneObject::LocalMatrix() const {
    return Transform2D::TRS(localPosition.xy(), rotation, {localScale.x, localScale.y});
}

Transform2D SceneObject::WorldMatrix() const {
    Transform2D m = LocalMatrix();
    // Each ancestor is multiplied on the left, giving root * ... * parent * local. Nothing is
    // cached, so the cost grows with depth but the result always reflects the current local
    // values.
    for (const SceneObject* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
    return m;
}

void SceneObject::AttachComponent(std::unique_ptr<Component> c) {
    c->object_ = this;
    // AddComponent sets needsSteps_ before calling this. Each counted component must be uncounted
    // exactly once, in Step after its Start or in DestroyTree.
    if (c->needsSteps_) ++scene_->steppedComponents_;
    components_.push_back(std::move(c));
    // Awake is not called here. It comes from Instantiate, Begin or the next Step, when the
    // builder has had time to fill in references.
    scene_->wakePending_ = true;
}

// ---- Scene -----------------------------------------------------------------------------------

Scene::Scene(Devices devices, std::string name)
    : devices_(devices), name_(std::move(name)), tweens_(&time_), root_(std::make_unique<SceneObject>(*this, "")) {}

Scene::~Scene() {
    // The objects go with the members below; a Destroy that their destructors ask for meanwhile
    // (an advertisement taking its drawing off screen, say) finds the scene going and does nothing.
    tearingDown_ = true;
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    if (!parent) parent = root_.get();
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *obj;
    obj->parent_ = parent;
    parent->children_.push_back(std::move(obj));
    // The reference survives later growth of the children vector, because the vector holds owning
    // pointers and not the objects themselves.
    return ref;
}

SceneObject& Scene::Instantiate(const ObjectTemplate& tmpl, SceneObject* parent) {
    SceneObject& obj = tmpl(*this, parent);
    // Before Begin, new components simply wait for it to wake the whole tree. Afterwards they are
    // woken here, and the later pending wake skips them because awoken_ is set.
    if (begun_) Wake(obj);
    return obj;
}

void Scene::Wake(SceneObject& obj) {
    std::vector<Component*> fresh;
    obj.ForEachComponent([&](Component& c) {
        if (!c.awoken_) fresh.push_back(&c);
    });
    for (auto* c : fresh) {
        // Set before the hook, so that a nested Wake, from an Instantiate inside Awake for
        // example, does not wake this component a second time.
        c->awoken_ = true;
        c->Awake();
    }
    // A second pass, so every Awake in the batch has run before the first OnEnable and components
    // can rely on each other being set up.
    for (auto* c : fresh)
        if (c->object_->ActiveInHierarchy()) c->OnEnable();
}

void Scene::Begin() {
    begun_ = true;
    // Cleared before waking: a component added by one of the hooks sets it again and is picked up
    // by the next step.
    wakePending_ = false;
    Wake(*root_);
    // A handler may unsubscribe itself or another while the notification runs.
    const auto handlers = sceneLoaded_;
    for (const auto& [id, handler] : handlers) {
        // The copy keeps iteration valid, while this lookup in the live list skips a handler that
        // an earlier one removed. Handlers added during the notification are not in the copy and
        // are not called.
        const bool still = std::any_of(sceneLoaded_.begin(), sceneLoaded_.end(),
                                       [id = id](const auto& h) { return h.first == id; });
        if (still) handler(*this, LoadSceneMode::Single);
    }
}

int Scene::SubscribeSceneLoaded(SceneLoadedHandler handler) {
    // Ids count up from 1 and are not reused, so an old id cannot remove a newer handler.
    sceneLoaded_.emplace_back(++lastSceneLoadedId_, std::move(handler));
    return lastSceneLoadedId_;
}

void Scene::UnsubscribeSceneLoaded(int id) {
    std::erase_if(sceneLoaded_, [id](const auto& h) { return h.first == id; });
}

void Scene::DestroyTree(SceneObject& obj) {
    obj.destroyed_ = true;
    // Children go first. The index and size are read again each round, so an OnDestroy hook that
    // adds a child here does not break the loop.
    for (size_t i = 0; i < obj.children_.size(); ++i) DestroyTree(*obj.children_[i]);
    tweens_.Cancel(obj);
    for (auto& c : obj.components_) {
        scheduler_.StopAll(c.get());
        if (c->needsSteps_) {
            // Clearing the flag with the decrement keeps the count right. A component that had
            // only a Start was already uncounted when it ran.
            c->needsSteps_ = false;
            --steppedComponents_;
        }
    }
    // Components that never had Awake get no OnDestroy either.
    std::vector<Component*> awoken;
    for (auto& c : obj.components_)
        if (c->awoken_) awoken.push_back(c.get());
    for (Component* c : awoken) c->OnDestroy();
}

void Scene::Destroy(SceneObject& obj) {
    if (tearingDown_ || obj.destroyed_ || &obj == root_.get()) return;
    // Collected while the object still counts as active; once it is marked destroyed,
    // ActiveInHierarchy is false for the whole subtree and nobody would get OnDisable.
    std::vector<Component*> enabled;
    if (obj.ActiveInHierarchy()) {
        obj.ForEachComponent([&](Component& c) {
            if (c.awoken_ && c.object_->ActiveInHierarchy()) enabled.push_back(&c);
        });
    }
    // Marked first, so that a hook that destroys the object again, or finds it, sees it gone.
    obj.ForEachObject([](SceneObject& o) { o.destroyed_ = true; });
    for (Component* c : enabled) c->OnDisable();
    DestroyTree(obj);
    auto& sib = obj.parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](const auto& p) { return p.get() == &obj; });
    if (it != sib.end()) {
        graveyard_.push_back(std::move(*it));
        sib.erase(it);
    }
}

SceneObject* Scene::Find(const std::string& name, bool activeOnly) const {
    std::function<SceneObject*(SceneObject&)> walk = [&](SceneObject& o) -> SceneObject* {
        // An inactive object makes all its descendants inactive, so the whole branch can be cut.
        // The root is exempt here but is never returned as a match.
        if (activeOnly && !o.ActiveInHierarchy() && &o != root_.get()) return nullptr;
        if (&o != root_.get() && o.Name() == name) return &o;
        for (auto& ch : o.children_)
            if (auto* f = walk(*ch)) return f;
        return nullptr;
    };
    return walk(*root_);
}

void Scene::CollectActive(SceneObject& obj, std::vector<Component*>& out) {
    // Because the walk comes down from the root and stops at the first inactive object, own flags
    // are enough and no climb through the ancestors is needed.
    if (!obj.active_ || obj.destroyed_) return;
    for (auto& c : obj.components_) out.push_back(c.get());
    for (auto& ch : obj.children_) CollectActive(*ch, out);
}

void Scene::Step(double dt) {
    if (!begun_) Begin();
    time_ += dt * timeScale;
    // A reached time must be cleared or it would block later requests: with wakeAt_ at 5 and the
    // clock at 5.01, WakeAt(6) would fail its 6 < 5 test.
    if (wakeAt_ <= time_) wakeAt_ = std::numeric_limits<double>::infinity();
    if (devices_.mainThread) devices_.mainThread->Drain();

    if (inputWaiting_) {
        // Reset first, so anything queued while this input is handled turns it on again. A key
        // queued before step 1 is visible in step 1, cleared in step 2, and step 3 skips this
        // block.
        inputWaiting_ = false;
        if (!keysThisFrame_.empty() || !pendingKeys_.empty()) {
            keysThisFrame_ = std::move(pendingKeys_);
            pendingKeys_.clear();
            inputWaiting_ = !keysThisFrame_.empty();  // they are cleared at the next step
        }
        if (!pointerThisFrame_.empty() || !pendingPointer_.empty()) {
            pointerThisFrame_ = std::move(pendingPointer_);
            pendingPointer_.clear();
            inputWaiting_ = inputWaiting_ || !pointerThisFrame_.empty();
        }
        if (!wheelThisFrame_.empty() || !pendingWheel_.empty()) {
            wheelThisFrame_ = std::move(pendingWheel_);
            pendingWheel_.clear();
            inputWaiting_ = inputWaiting_ || !wheelThisFrame_.empty();
        }
        if (!pendingTaps_.empty()) {
            // Taps are moved to a local list because a click may queue another, which then waits
            // for the next step.
            auto taps = std::move(pendingTaps_);
            pendingTaps_.clear();
            tapsFromPress_ = std::any_of(pointerThisFrame_.begin(), pointerThisFrame_.end(),
                                         [](const PointerEvent& e) { return e.kind == PointerEvent::Kind::Down; });
            for (Vec2 t : taps) Tap(t);
            tapsFromPress_ = false;
        }
    }

    // Components added outside a template since the last step are woken now.
    if (wakePending_) {
        wakePending_ = false;
        Wake(*root_);
    }
    // Only components with a Start still to run or an Update need the walk over the tree.
    if (steppedComponents_ > 0) {
        std::vector<Component*>& active = stepComponents_;
        active.clear();
        CollectActive(*root_, active);
        // All Starts run before the first Update. Objects created by these hooks are not in the
        // list and get their Start in a later step.
        for (auto* c : active) {
            if (!c->started_ && !c->object_->destroyed_ && c->object_->ActiveInHierarchy()) {
                c->started_ = true;
                // A component with only a Start leaves the count once it runs, so when no others
                // remain, later steps skip the walk. This precedes Start() so that destroying
                // itself there cannot uncount it twice.
                if (c->needsSteps_ && !c->updates_) {
                    c->needsSteps_ = false;
                    --steppedComponents_;
                }
                c->Start();
            }
        }
        for (auto* c : active)
            if (c->started_ && !c->object_->destroyed_ && c->object_->ActiveInHierarchy()) c->Update();
    }

    scheduler_.RunDue(time_);
    tweens_.Update();
    // Freed last, since stepComponents_, routines and tweens may refer to these objects earlier in
    // the step.
    graveyard_.clear();
    ++frames_;
}

void Scene::Advance(double seconds, double step) {
    const double n = seconds / step;
    long steps = std::lround(n);
    // A quotient within 1e-6 of a whole number counts as whole, which absorbs floating-point
    // error; others round up. For 0.045 s in steps of 0.02, n is 2.25, so 3 steps run and 0.06 s
    // pass. step must be positive.
    if (std::fabs(n - static_cast<double>(steps)) > 1e-6) steps = static_cast<long>(std::ceil(n));
    for (long i = 0; i < steps; ++i) Step(step);
}

bool Scene::KeyPressed(const std::string& key) const {
    return std::find(keysThisFrame_.begin(), keysThisFrame_.end(), key) != keysThisFrame_.end();
}

int Scene::SortingLayerIndex(const std::string& name) const {
    for (size_t i = 0; i < sortingLayers.size(); ++i)
        if (sortingLayers[i] == name) return static_cast<int>(i);
    // An unknown layer name gets the same index as the backmost layer.
    return 0;
}

// The origin moves to the centre and y is flipped: pixel (0, 0) becomes minus half the width and
// plus half the height. CanvasToReference is the exact inverse.
Vec2 Scene::ReferenceToCanvas(Vec2 px) { return {px.x - kReferenceWidth / 2, kReferenceHeight / 2 - px.y}; }
Vec2 Scene::CanvasToReference(Vec2 c) { return {c.x + kReferenceWidth / 2, kReferenceHeight / 2 - c.y}; }
Vec2 Scene::CanvasToWorld(Vec2 c) { return {c.x / kPixelsPerUnit, c.y / kPixelsPerUnit}; }
Vec2 Scene::WorldToCanvas(Vec2 w) { return {w.x * kPixelsPerUnit, w.y * kPixelsPerUnit}; }
float Scene::CanvasWidth() const {
    return CanvasWidthFor(static_cast<float>(devices_.screenWidth), static_cast<float>(devices_.screenHeight));
}

int Scene::DrawRankOf(const SceneObject& obj) const {
    // Highest draw key among the object's sprites: layer, then order in layer (tree order breaks ties
    // at the caller).
    int best = -1;
    std::vector<SpriteRenderer*> sprites;
    obj.GetComponentsInChildren(sprites);
    for (auto* s : sprites) {
        if (!s->gameObject().ActiveInHierarchy()) continue;
        // Layer 2 with order 5 gives 200005, above layer 1 with order 99999 at 199999. Orders must
        // stay well below 100000 in size for layers not to overlap.
        best = std::max(best, SortingLayerIndex(s->sortingLayer) * 100000 + s->orderInLayer);
    }
    return best;
}

SceneObject* Scene::UiTapTarget(Vec2 c) const {
    // Canvases from the highest sorting order down; within one, the last drawn element first.
    std::vector<Canvas*> canvases;
    root_->GetComponentsInChildren(canvases);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder > b->sortingOrder; });
    for (Canvas* canvas : canvases) {
        if (!canvas->gameObject().ActiveInHierarchy()) continue;
        std::vector<UIRect*> rects;
        canvas->gameObject().GetComponentsInChildren(rects);
        // The list has parents before children, so reading it backwards tries children before
        // their parents and later siblings before earlier ones.
        for (auto it = rects.rbegin(); it != rects.rend(); ++it) {
            SceneObject& o = (*it)->gameObject();
            if (!o.ActiveInHierarchy() || !(*it)->Contains(c)) continue;
            auto* ownButton = o.GetComponent<UIButton>();
            auto* ownToggle = o.GetComponent<UIToggle>();
            auto* img = o.GetComponent<UIImage>();
            // A scroll view's window takes what misses its controls, so nothing under the list reacts.
            const bool hit = (img && img->raycastTarget) || (ownButton && ownButton->interactable) ||
                             (ownToggle && ownToggle->interactable) || o.GetComponent<ScrollView>();
            if (!hit) continue;
            // What a list has scrolled out of its window is out of reach as well as out of sight.
            bool clipped = false;
            for (const ScrollView* view = EnclosingScrollView(o); view && !clipped; view = EnclosingScrollView(view->gameObject()))
                clipped = !view->InWindow(c);
            if (clipped) continue;
            // A picture inside a control (a button's label or background) reaches that control.
            for (SceneObject* p = &o; p; p = p->Parent()) {
                // A disabled control still absorbs the tap: the picture is returned, PressControl
                // finds nothing to click on it, and nothing behind it reacts.
                if (auto* b = p->GetComponent<UIButton>()) return b->interactable ? p : &o;
                if (auto* t = p->GetComponent<UIToggle>()) return t->interactable ? p : &o;
                if (p == &canvas->gameObject()) break;
            }
            return &o;
        }
    }
    return nullptr;
}

void Scene::PressControl(SceneObject& target) {
    if (auto* b = target.GetComponent<UIButton>(); b && b->interactable) {
        b->Click();
    } else if (auto* t = target.GetComponent<UIToggle>(); t && t->interactable) {
        t->Click();
    }
}

std::string Scene::Tap(Vec2 referencePixel) {
    const Vec2 c = ReferenceToCanvas(referencePixel);

    if (SceneObject* target = UiTapTarget(c)) {
        // A mouse press on a control in a scrolling list clicks at the release, unless it drags the list.
        ScrollView* view = tapsFromPress_ ? EnclosingScrollView(*target) : nullptr;
        // Only taps delivered by Step together with a pointer press are held; otherwise the
        // control is pressed at once.
        if (view)
            view->HoldTap(*target);
        else
            PressControl(*target);
        // The name can still be read if the click destroyed the target, because the graveyard
        // holds the object until a step ends.
        return "ui:" + target->Name();
    }

    // World: the topmost enabled tap area under the point.
    const Vec2 w = CanvasToWorld(c);
    std::vector<TapArea*> areas;
    root_->GetComponentsInChildren(areas);
    TapArea* best = nullptr;
    // One below the -1 that DrawRankOf gives an object without active sprites, so an invisible tap
    // area can still win.
    int bestRank = -2;
    for (TapArea* a : areas) {  // tree order: a later area wins a tie
        if (!a->enabled || !a->gameObject().ActiveInHierarchy() || !a->Contains(w)) continue;
        const int rank = DrawRankOf(a->gameObject());
        if (rank >= bestRank) {
            best = a;
            bestRank = rank;
        }
    }
    if (!best) return "";
    // Copied before the callback runs, so the result reports the name the area had when it was
    // tapped. An area without a callback still takes the tap.
    const std::string name = best->gameObject().Name();
    if (best->onTap) best->onTap();
    return "area:" + name;
}

}  // namespace engine
