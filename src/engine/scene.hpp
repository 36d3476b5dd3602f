#pragma once
// Scene objects and components.
//
// A SceneObject has a name, an active flag, a parent, ordered children, a local position (x, y, z),
// a local scale and a rotation about the screen axis in degrees (counter-clockwise positive), and owns
// its components. References between components are plain pointers filled by the scene builder.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/math.hpp"
#include "engine/routine.hpp"

namespace engine {

class Scene;
class SceneObject;

// Base of every component. Hooks, each optional:
class Component {
public:
    virtual ~Component() = default;

    // Once, when the scene starts, or when an object is created from a template in a running scene.
    virtual void Awake() {}
    // Each time the object becomes active in the hierarchy (and once after Awake if it is active).
    virtual void OnEnable() {}
    // Each time the object stops being active in the hierarchy, and before OnDestroy.
    virtual void OnDisable() {}
    // Once, at the start of the first frame step in which the object is active in the hierarchy.
    virtual void Start() {}
    // Every frame step while the object is active in the hierarchy, after input and before routines.
    virtual void Update() {}
    // Once, when the object is destroyed; its routines are already stopped.
    virtual void OnDestroy() {}

    SceneObject& gameObject() const { return *object_; }
    Scene& scene() const;

    // Timed routines owned by this component.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* object_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool updates_ = false;     // overrides Update
    bool needsSteps_ = false;  // the frame step must visit it: it has an Update, or a Start still to run
    bool activeHooks_ = true;  // overrides OnEnable or OnDisable, so toggling its object must call it
};

class SceneObject {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Scene& scene() const { return *scene_; }

    bool ActiveSelf() const { return active_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }

    // Parent and children.
    SceneObject* Parent() const { return parent_; }
    // Moves this object under `parent` (nullptr: the scene root), keeping local values as they are.
    void SetParent(SceneObject* parent);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    SceneObject* Child(int index) const;
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
    SceneObject* FindChild(const std::string& name) const;  // direct child by name
    SceneObject* FindDescendant(const std::string& name);   // this object or a descendant, depth first

    // Local transform.
    Vec3 localPosition{0, 0, 0};
    Vec3 localScale{1, 1, 1};
    float rotation = 0;  // degrees about the screen axis

    Transform2D LocalMatrix() const;
    Transform2D WorldMatrix() const;
    Vec2 WorldPosition() const { return WorldMatrix().Translation(); }

    // Components.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        // Known from the type: a component that overrides neither hook needs no visit in a frame step.
        constexpr bool starts = !std::is_same_v<decltype(&T::Start), void (Component::*)()>;
        constexpr bool updates = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        constexpr bool enables = !std::is_same_v<decltype(&T::OnEnable), void (Component::*)()>;
        constexpr bool disables = !std::is_same_v<decltype(&T::OnDisable), void (Component::*)()>;
        ref.updates_ = updates;
        ref.needsSteps_ = starts || updates;
        ref.activeHooks_ = enables || disables;
        AttachComponent(std::move(c));
        return ref;
    }
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    // On this object or a descendant, depth first (inactive ones included).
    template <typename T>
    T* GetComponentInChildren() const {
        if (auto* p = GetComponent<T>()) return p;
        for (const auto& ch : children_)
            if (auto* p = ch->GetComponentInChildren<T>()) return p;
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        for (const auto& ch : children_) ch->GetComponentsInChildren(out);
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class Scene;
    friend class Tweens;
    void AttachComponent(std::unique_ptr<Component> c);
    void PropagateActive(bool wasActive);
    void CollectToggled(bool top, std::vector<Component*>& out);
    void ForEachComponent(const std::function<void(Component&)>& fn);
    void ForEachObject(const std::function<void(SceneObject&)>& fn);

    Scene* scene_;
    std::string name_;
    bool active_ = true;
    bool destroyed_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    int liveTweens_ = 0;  // kept by Tweens, so that asking whether an object is tweening scans nothing
};

// How a scene was loaded: the only scene of the run, or added to one already running.
enum class LoadSceneMode { Single, Additive };

// Creating from a template: a function that builds the object (and its children and components)
// under the given parent. The scene calls it and then wakes the new components.
using ObjectTemplate = std::function<SceneObject&(Scene& scene, SceneObject* parent)>;

}  // namespace engine

#include "engine/devices.hpp"
#include "engine/tween.hpp"

namespace engine {

class TapArea;

// A press, move or release of the primary pointer button, in reference pixels (top-left origin).
struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Down;
    Vec2 reference;
};

// A turn of the mouse wheel over a point in reference pixels (top-left origin); `notches` > 0 is a
// turn away from the player (to see what lies above), fractions for fine-grained wheels.
struct WheelEvent {
    Vec2 reference;
    float notches = 0;
};

// The one scene: object tree, clock, routines, tweens, sorting layers, input and devices.
//
// Frame step: time advances → main-thread queue drained → taps and keys delivered → Start hooks →
// Update hooks → due routines → tweens → destroyed objects freed. Drawing happens after the step.
class Scene {
public:
    explicit Scene(Devices devices = {}, std::string name = "Game");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    Devices& devices() { return devices_; }
    const Devices& devices() const { return devices_; }

    // Objects.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    SceneObject& Instantiate(const ObjectTemplate& tmpl, SceneObject* parent = nullptr);
    // Destroys the object and its children at once for the game (inactive, tweens cancelled,
    // routines stopped, OnDestroy called); the memory is freed at the end of the frame step.
    void Destroy(SceneObject& obj);
    SceneObject& Root() { return *root_; }
    const SceneObject& Root() const { return *root_; }
    // The first object with this name, depth first; with activeOnly, only objects active in the hierarchy.
    SceneObject* Find(const std::string& name, bool activeOnly = false) const;

    // Wakes every component (Awake, then OnEnable for active objects), then raises the scene-loaded
    // notification. Start hooks run in the next step.
    void Begin();
    // The scene-loaded notification: handlers subscribed by then (in OnEnable, say) are called once,
    // at the end of Begin, in subscription order.
    using SceneLoadedHandler = std::function<void(Scene&, LoadSceneMode)>;
    int SubscribeSceneLoaded(SceneLoadedHandler handler);
    void UnsubscribeSceneLoaded(int id);
    bool Begun() const { return begun_; }

    // Clock.
    double Time() const { return time_; }
    float timeScale = 1;
    // One frame step of `dt` real seconds (scaled by timeScale).
    void Step(double dt);
    // Fixed steps of `step` seconds until `seconds` have passed.
    void Advance(double seconds, double step = 1.0 / 60.0);
    std::uint64_t FrameCount() const { return frames_; }

    Scheduler& scheduler() { return scheduler_; }
    const Scheduler& scheduler() const { return scheduler_; }
    Tweens& tweens() { return tweens_; }
    const Tweens& tweens() const { return tweens_; }

    // Sorting layers, back to front.
    std::vector<std::string> sortingLayers{"Default"};
    int SortingLayerIndex(const std::string& name) const;

    // Input, in reference pixels with the origin at the top left and y down (as on a screen).
    void QueueTap(Vec2 referencePixel) {
        pendingTaps_.push_back(referencePixel);
        inputWaiting_ = true;
    }
    void QueueKey(std::string key) {
        pendingKeys_.push_back(std::move(key));
        inputWaiting_ = true;
    }
    // Presses, moves with the button held, and releases; a press is also queued as a tap by the
    // platform, so the pointer's events matter only to components that drag.
    void QueuePointer(PointerEvent e) {
        pendingPointer_.push_back(e);
        inputWaiting_ = true;
    }
    // Whether input is queued, or the keys of the last frame step are still to be cleared by the next.
    bool InputPending() const { return inputWaiting_; }
    // Asks for a frame step at this scene time (seconds), for a change due then that no routine or
    // tween marks (a note that times out); the earliest time asked and not yet reached is kept.
    void WakeAt(double sceneTime) {
        if (sceneTime > time_ && sceneTime < wakeAt_) wakeAt_ = sceneTime;
    }
    // The earliest asked time still ahead; infinity when none.
    double NextWake() const { return wakeAt_; }
    // The pointer events of the current frame step, in the order they came.
    const std::vector<PointerEvent>& PointerEvents() const { return pointerThisFrame_; }
    void QueueWheel(WheelEvent e) {
        pendingWheel_.push_back(e);
        inputWaiting_ = true;
    }
    // The wheel's turns in the current frame step.
    const std::vector<WheelEvent>& WheelEvents() const { return wheelThisFrame_; }
    // Delivers a tap now: UI controls first, then the topmost enabled tap area. Returns what took it
    // ("ui:<object name>", "area:<object name>" or "" when nothing did).
    std::string Tap(Vec2 referencePixel);
    // The UI object a tap at this canvas point (reference pixels, centre origin, y up) reaches: the
    // control it clicks, or the picture that takes it; nullptr when the tap falls through to the world.
    SceneObject* UiTapTarget(Vec2 canvasPoint) const;
    // Clicks the button or toggle on the object, as a tap on it does; nothing for anything else.
    static void PressControl(SceneObject& target);
    // Keys that went down in the current frame step ("space", "return", "escape", "1", "p", ...).
    bool KeyPressed(const std::string& key) const;

    // Conversions between reference pixels (top-left origin of the portrait canvas, engine/view.hpp),
    // canvas points (centre origin, y up) and world units; the same in every canvas width.
    static Vec2 ReferenceToCanvas(Vec2 px);
    static Vec2 CanvasToReference(Vec2 c);
    static Vec2 CanvasToWorld(Vec2 c);
    static Vec2 WorldToCanvas(Vec2 w);
    // The canvas's width now, reference pixels: 480 in a portrait window, wider in a landscape one
    // (the screen's size in the devices, which the platform keeps up with the window's).
    float CanvasWidth() const;

    // The camera's background: behind the world and on the bars around a letterboxed canvas.
    Color backgroundColor = Color::FromHex(0x2B3A4AFF);

    // Quitting the app (the platform loop watches this).
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // Draw rank of every sprite renderer and tap area in draw order; used by tap delivery and drawing.
    int DrawRankOf(const SceneObject& obj) const;

private:
    friend class SceneObject;
    void Wake(SceneObject& obj);
    void CollectActive(SceneObject& obj, std::vector<Component*>& out);
    void DestroyTree(SceneObject& obj);

    Devices devices_;
    std::string name_;
    double time_ = 0;
    std::uint64_t frames_ = 0;
    bool begun_ = false;
    bool wakePending_ = false;  // components were added since the last wake
    double wakeAt_ = std::numeric_limits<double>::infinity();  // see WakeAt
    bool quitRequested_ = false;
    bool tearingDown_ = false;  // the scene's destructor has begun
    Tweens tweens_;
    std::unique_ptr<SceneObject> root_;
    std::vector<std::unique_ptr<SceneObject>> graveyard_;
    std::vector<std::pair<int, SceneLoadedHandler>> sceneLoaded_;
    int lastSceneLoadedId_ = 0;
    // Declared last so that routines end before the objects their locals may point at.
    Scheduler scheduler_;
    std::vector<Vec2> pendingTaps_;
    std::vector<std::string> pendingKeys_;
    std::vector<std::string> keysThisFrame_;
    std::vector<PointerEvent> pendingPointer_;
    std::vector<PointerEvent> pointerThisFrame_;
    std::vector<WheelEvent> pendingWheel_;
    std::vector<WheelEvent> wheelThisFrame_;
    bool tapsFromPress_ = false;  // the taps being delivered came with a mouse press, which may become a drag
    bool inputWaiting_ = false;  // queued taps or keys, or keys of this frame still to be cleared
    std::vector<Component*> stepComponents_;  // reused every step
    int steppedComponents_ = 0;  // live components whose needsSteps_ is set
};

inline Scene& Component::scene() const { return object_->scene(); }

}  // namespace engine
