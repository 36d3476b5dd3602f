/*
 * Drives a scene by hand through Begin, Step and Advance and checks the order of component hooks,
 * changes to the object tree, queued input and the draw list. Components write their hooks into a
 * vector owned by the test, and Take empties it, so a comparison covers only what happened since
 * the previous one. Begin wakes components and enables the active ones, while Start waits for a
 * step in which the component is active. The drawing tests build small trees and read the items
 * that BuildDrawList fills in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace engine {
namespace {

using Events = std::vector<std::string>;

// Logs every hook as "<object>:<hook>".
class Recorder : public Component {
public:
    explicit Recorder(Events& events) : events_(events) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) { events_.push_back(gameObject().Name() + ":" + hook); }
    // A reference to the test's vector, which has to outlive every hook this component can still
    // receive.
    Events& events_;
};

class SceneTest : public testing::Test {
protected:
    Recorder& Add(SceneObject& o) { return o.AddComponent<Recorder>(events); }
    // Returns what was logged so far and leaves an empty vector for the next comparison.
    Events Take() { return std::exchange(events, {}); }

    // Members are destroyed in reverse order, so the events vector goes before the scene. That
    // works because freeing a scene runs no hooks, which SceneTeardownTest checks.
    Scene scene;
    Events events;
};

TEST_F(SceneTest, BeginWakesEveryComponentAndStartRunsOnceBeforeTheFirstUpdate) {
    SceneObject& a = scene.CreateObject("A");
    SceneObject& off = scene.CreateObject("Off");
    Add(a);
    Add(off);
    // Switched off before Begin, this object still gets its Awake, but OnEnable and Start wait
    // until it is switched on.
    off.SetActive(false);
    scene.Begin();
    EXPECT_EQ(Take(), (Events{"A:Awake", "Off:Awake", "A:OnEnable"}));
    scene.Step(0.1);
    scene.Step(0.1);
    EXPECT_EQ(Take(), (Events{"A:Start", "A:Update", "A:Update"}));
    off.SetActive(true);
    scene.Step(0.1);
    // OnEnable comes from SetActive itself. In the step that follows, the late object's Start runs
    // before any Update, even that of A, which has been running for two steps.
    EXPECT_EQ(Take(), (Events{"Off:OnEnable", "Off:Start", "A:Update", "Off:Update"}));
}

// A component that hears of the scene's load from OnEnable on, as the services component does.
class LoadListener : public Component {
public:
    explicit LoadListener(Events& events) : events_(events) {}
    void OnEnable() override {
        // The callback captures this component, so the id is kept to unsubscribe in OnDisable; a
        // subscription left behind could call into a freed component.
        id_ = scene().SubscribeSceneLoaded([this](Scene& s, LoadSceneMode mode) {
            events_.push_back(s.Name() + (mode == LoadSceneMode::Single ? ":Loaded" : ":Added"));
        });
    }
    void OnDisable() override { scene().UnsubscribeSceneLoaded(id_); }

private:
    Events& events_;
    int id_ = 0;
};

TEST_F(SceneTest, TheSceneLoadedNotificationComesOnceAfterEveryComponentWokeAndOnlyToSubscribers) {
    Add(scene.CreateObject("A"));
    scene.CreateObject("Listener").AddComponent<LoadListener>(events);
    SceneObject& off = scene.CreateObject("OffListener");
    off.AddComponent<LoadListener>(events);
    off.SetActive(false);  // never enabled, so never subscribed
    scene.Begin();
    // The listener's line comes last, after the hooks of all the objects, and "Loaded" shows that
    // Begin reports the Single mode.
    EXPECT_EQ(Take(), (Events{"A:Awake", "A:OnEnable", "Game:Loaded"}));
    scene.Step(0.1);
    // The listener subscribes now, after the notification has gone out, and is not told
    // afterwards: the next comparison holds no second "Loaded".
    off.SetActive(true);
    scene.Step(0.1);
    EXPECT_EQ(Take(), (Events{"A:Start", "A:Update", "A:Update"}));
}

// Takes another object with it when it is freed, as an advertisement takes its drawing off screen.
class TakesAlong : public Component {
public:
    SceneObject* other = nullptr;
    // Runs while the component is being freed. When the whole scene is going down, the other
    // object may already be gone, so Destroy must not touch it then.
    ~TakesAlong() override {
        if (other) scene().Destroy(*other);
    }
};

TEST(SceneTeardownTest, ADestroyAskedForWhileTheSceneIsFreedRunsNoHookAndTouchesNothing) {
    Events events;
    // Held by pointer so that the test picks the moment of freeing and can still read the events
    // afterwards.
    auto scene = std::make_unique<Scene>();
    SceneObject& a = scene->CreateObject("A");
    SceneObject& b = scene->CreateObject("B");
    a.AddComponent<TakesAlong>().other = &b;
    b.AddComponent<Recorder>(events);
    scene->Step(0.1);
    // Drops the hooks logged by the step, so whatever is found below came from freeing the scene.
    events.clear();
    scene.reset();
    EXPECT_TRUE(events.empty());
}

TEST_F(SceneTest, TogglingAParentEnablesAndDisablesOnlyChildrenThatAreActiveThemselves) {
    SceneObject& parent = scene.CreateObject("P");
    SceneObject& child = scene.CreateObject("C", &parent);
    SceneObject& hidden = scene.CreateObject("H", &parent);
    Add(child);
    Add(hidden);
    hidden.SetActive(false);
    scene.Begin();
    Take();
    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
    parent.SetActive(false);  // no change, no hooks
    scene.Step(0.1);
    // A single line for two calls. The second call changed nothing, and H is missing because it
    // was inactive itself and so had never been enabled.
    EXPECT_EQ(Take(), (Events{"C:OnDisable"}));
    parent.SetActive(true);
    EXPECT_EQ(Take(), (Events{"C:OnEnable"}));
}

TEST_F(SceneTest, AHookThatChangesTheTreeWhileAParentIsToggledIsSafe) {
    struct Spawner : Component {
        // Both hooks change the parent's child list while the parent is walking it: enabling adds
        // eight siblings, which may move the list's storage, and disabling removes the first
        // child, which shifts the rest.
        void OnEnable() override {
            for (int i = 0; i < 8; ++i) scene().CreateObject("Spawned", gameObject().Parent());
        }
        void OnDisable() override { scene().Destroy(*gameObject().Parent()->Child(0)); }
    };
    SceneObject& parent = scene.CreateObject("P");
    scene.CreateObject("First", &parent);
    scene.CreateObject("S", &parent).AddComponent<Spawner>();
    scene.Begin();
    // First, S and the eight objects spawned during Begin make 10. Switching off destroys First
    // and leaves 9; switching on spawns eight more and gives 17, which is count + 7.
    const int count = parent.ChildCount();
    parent.SetActive(false);
    EXPECT_EQ(parent.ChildCount(), count - 1);
    parent.SetActive(true);
    EXPECT_EQ(parent.ChildCount(), count + 7);
}

TEST_F(SceneTest, DestroyTakesTheChildrenTweensAndRoutinesWithIt) {
    SceneObject& parent = scene.CreateObject("P");
    SceneObject& child = scene.CreateObject("C", &parent);
    Recorder& r = Add(parent);
    Add(child);
    scene.Begin();
    scene.Step(0.1);
    Take();
    int completed = 0;
    scene.tweens().MoveLocal(child, {5, 0, 0}, 1).OnComplete([&] { ++completed; });
    bool resumed = false;
    // The lambda is a temporary that dies before the routine could resume, so it captures nothing
    // and takes the flag as a parameter, which the coroutine's frame keeps.
    r.StartRoutine([](bool& flag) -> Routine {
        co_await Wait(0.1);
        flag = true;
    }(resumed));
    scene.Destroy(parent);
    // All OnDisable hooks run first, parent before child; the OnDestroy hooks then run child
    // before parent, so a parent's OnDestroy comes after its children's.
    EXPECT_EQ(Take(), (Events{"P:OnDisable", "C:OnDisable", "C:OnDestroy", "P:OnDestroy"}));
    // The reference is still read after Destroy, so the object has to stay allocated for a while,
    // marked as destroyed.
    EXPECT_TRUE(parent.IsDestroyed());
    EXPECT_FALSE(scene.tweens().IsTweening(child));
    EXPECT_EQ(scene.scheduler().Count(), 0);
    EXPECT_EQ(scene.Find("P"), nullptr);
    EXPECT_EQ(scene.Find("C"), nullptr);
    EXPECT_EQ(scene.Root().ChildCount(), 0);
    // Long enough for both the one-second tween and the 0.1 s wait to have ended, had either
    // survived.
    scene.Advance(1);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(SceneTest, InstantiateInARunningSceneWakesTheNewComponentsAtOnce) {
    scene.Begin();
    // A template is a function that builds its objects under the given parent and returns their
    // root; Instantiate passes the scene and the holder to it.
    const ObjectTemplate piece = [this](Scene& s, SceneObject* parent) -> SceneObject& {
        SceneObject& root = s.CreateObject("Piece", parent);
        Add(root);
        Add(s.CreateObject("Scale", &root));
        return root;
    };
    SceneObject& holder = scene.CreateObject("Holder");
    SceneObject& made = scene.Instantiate(piece, &holder);
    EXPECT_EQ(made.Parent(), &holder);
    // No step has run yet. Both objects are awake before either is enabled, so an OnEnable can
    // count on the whole piece having had its Awake.
    EXPECT_EQ(Take(), (Events{"Piece:Awake", "Scale:Awake", "Piece:OnEnable", "Scale:OnEnable"}));
    scene.Step(0.1);
    EXPECT_EQ(Take(), (Events{"Piece:Start", "Scale:Start", "Piece:Update", "Scale:Update"}));
}

TEST_F(SceneTest, FindSkipsInactiveObjectsOnlyWhenAsked) {
    SceneObject& parent = scene.CreateObject("P");
    SceneObject& child = scene.CreateObject("Target", &parent);
    // Only the parent is switched off. The target is active itself but not in the hierarchy, and
    // that is what the second argument of Find goes by.
    parent.SetActive(false);
    EXPECT_EQ(scene.Find("Target"), &child);
    EXPECT_EQ(scene.Find("Target", true), nullptr);
    EXPECT_EQ(parent.FindChild("Target"), &child);
    EXPECT_EQ(parent.Child(0), &child);
    // An index past the last child gives null instead of failing.
    EXPECT_EQ(parent.Child(1), nullptr);
}

TEST_F(SceneTest, WorldTransformComposesParentScaleRotationAndPosition) {
    SceneObject& parent = scene.CreateObject("P");
    SceneObject& child = scene.CreateObject("C", &parent);
    parent.localPosition = {1, 0, 0};
    parent.localScale = {2, 2, 1};
    parent.rotation = 90;
    child.localPosition = {1, 0, 0};
    // The child's (1, 0) is scaled by 2 to (2, 0), turned by 90 degrees to (0, 2) and moved by the
    // parent's (1, 0) to (1, 2). Another order of these steps would give a different point.
    const Vec2 w = child.WorldPosition();
    EXPECT_NEAR(w.x, 1, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    child.SetParent(nullptr);  // keeps its local values
    EXPECT_EQ(child.WorldPosition(), (Vec2{1, 0}));
    // An object without a parent hangs under the root, so the root now counts both P and C.
    EXPECT_EQ(scene.Root().ChildCount(), 2);
}

TEST_F(SceneTest, SpritesDrawBySortingLayerThenOrderInLayerThenTreeOrder) {
    // A layer's place in this list is its rank, not its name: "Moving" is drawn last and so on
    // top.
    scene.sortingLayers = {"Default", "Board", "Moving"};
    auto sprite = [&](const char* name, const char* layer, int order) {
        auto& s = scene.CreateObject(name).AddComponent<SpriteRenderer>();
        s.sprite = {std::string(name) + ".svg", {1, 1}};
        s.sortingLayer = layer;
        s.orderInLayer = order;
        return &s;
    };
    // Created out of drawing order on purpose. "default" has the highest order, 9, yet comes first
    // because the layer decides before the order; boardA and boardB tie on both and keep their
    // order of creation.
    sprite("moving", "Moving", 0);
    sprite("board2", "Board", 2);
    sprite("boardA", "Board", 1);
    sprite("boardB", "Board", 1);
    sprite("default", "Default", 9);
    scene.Find("boardB")->AddComponent<SpriteRenderer>();  // no picture: not drawn
    scene.CreateObject("hidden").SetActive(false);
    sprite("off", "Moving", 5)->gameObject().SetActive(false);
    std::vector<DrawItem> items;
    BuildDrawList(scene, items);
    std::vector<std::string> order;
    for (const auto& i : items) order.push_back(i.image);
    EXPECT_EQ(order, (std::vector<std::string>{"default.svg", "boardA.svg", "boardB.svg", "board2.svg", "moving.svg"}));
}

TEST_F(SceneTest, KeysCountOnlyInTheStepAfterTheyWentDown) {
    scene.QueueKey("space");
    EXPECT_FALSE(scene.KeyPressed("space"));
    scene.Step(0.1);
    EXPECT_TRUE(scene.KeyPressed("space"));
    EXPECT_FALSE(scene.KeyPressed("return"));
    // A step with nothing queued clears the key, so a press is seen in exactly one step.
    scene.Step(0.1);
    EXPECT_FALSE(scene.KeyPressed("space"));
}

TEST_F(SceneTest, PointerEventsCountOnlyInTheStepAfterTheyCameAndKeepTheirOrder) {
    using P = PointerEvent::Kind;
    scene.QueuePointer({P::Down, {10, 20}});
    scene.QueuePointer({P::Move, {15, 25}});
    EXPECT_TRUE(scene.PointerEvents().empty());
    scene.Step(0.1);
    ASSERT_EQ(scene.PointerEvents().size(), 2u);
    EXPECT_EQ(scene.PointerEvents()[0].kind, P::Down);
    EXPECT_EQ(scene.PointerEvents()[1].reference, (Vec2{15, 25}));
    // The next step replaces the earlier two events with this one; they do not pile up.
    scene.QueuePointer({P::Up, {30, 40}});
    scene.Step(0.1);
    ASSERT_EQ(scene.PointerEvents().size(), 1u);
    EXPECT_EQ(scene.PointerEvents()[0].kind, P::Up);
    scene.Step(0.1);
    EXPECT_TRUE(scene.PointerEvents().empty());
}

TEST_F(SceneTest, AWorldTextSortsWithTheSpritesAndIsPlacedInWorldUnits) {
    scene.sortingLayers = {"Default", "Board", "Markers"};
    auto& board = scene.CreateObject("Board").AddComponent<SpriteRenderer>();
    board.sprite = {"art/board.svg", {5.4f, 5.4f}};
    board.sortingLayer = "Board";
    SceneObject& label = scene.CreateObject("Label");
    label.localPosition = {1, -2, 0};
    label.AddComponent<UIRect>().size = {0.3f, 0.2f};
    label.AddComponent<UIText>().text = "224";
    label.AddComponent<WorldText>().sortingLayer = "Markers";
    // A text outside any canvas and without WorldText is not drawn.
    SceneObject& plain = scene.CreateObject("Plain");
    plain.AddComponent<UIRect>().size = {1, 1};
    plain.AddComponent<UIText>().text = "not drawn";
    // Created after the board but drawn before it, because "Default" ranks below "Board".
    auto& under = scene.CreateObject("Under").AddComponent<SpriteRenderer>();
    under.sprite = {"art/cell.svg", {1, 1}};
    under.sortingLayer = "Default";
    std::vector<DrawItem> items;
    BuildDrawList(scene, items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].image, "art/cell.svg");
    EXPECT_EQ(items[1].image, "art/board.svg");
    ASSERT_EQ(items[2].kind, DrawItem::Kind::Text);
    EXPECT_EQ(items[2].text->text, "224");
    // Half a unit from the centre is the item's corner: half of 0.3 by 0.2 added to the position
    // (1, -2) gives (1.15, -1.9), then scaled to pixels.
    const Vec2 corner = items[2].transform.Apply({0.5f, 0.5f});
    EXPECT_NEAR(corner.x, (1 + 0.15f) * kPixelsPerUnit, 1e-3);
    EXPECT_NEAR(corner.y, (-2 + 0.1f) * kPixelsPerUnit, 1e-3);
    // An empty text yields no item. The same vector is passed again, so the count of 2 also shows
    // that BuildDrawList starts it afresh instead of appending.
    label.GetComponent<UIText>()->text.clear();
    BuildDrawList(scene, items);
    EXPECT_EQ(items.size(), 2u);
}

TEST_F(SceneTest, UIIsDrawnAfterTheWorldInCanvasPixels) {
    auto& sprite = scene.CreateObject("Board").AddComponent<SpriteRenderer>();
    sprite.sprite = {"art/board.svg", {5.4f, 5.4f}};
    SceneObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    SceneObject& panel = scene.CreateObject("Panel", &canvas);
    panel.localPosition = {0, 100, 0};
    panel.AddComponent<UIRect>().size = {200, 50};
    panel.AddComponent<UIImage>().sprite = {"art/panel.svg", {1, 1}};
    panel.AddComponent<UIText>().text = "<color=#FF0000FF>GAME</color> OVER";
    std::vector<DrawItem> items;
    BuildDrawList(scene, items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].image, "art/board.svg");
    EXPECT_NEAR(items[0].transform.Apply({0.5f, 0.5f}).x, 2.7f * kPixelsPerUnit, 1e-3);
    EXPECT_EQ(items[1].kind, DrawItem::Kind::Image);
    // Canvas sizes are pixels already, so kPixelsPerUnit plays no part: half of 200 is 100, and
    // 100 plus half of 50 is 125.
    const Vec2 corner = items[1].transform.Apply({0.5f, 0.5f});
    EXPECT_NEAR(corner.x, 100, 1e-3);
    EXPECT_NEAR(corner.y, 125, 1e-3);
    EXPECT_EQ(items[2].kind, DrawItem::Kind::Text);
    ASSERT_NE(items[2].text, nullptr);
    // The colour tag splits the text in two: "GAME" in red and " OVER" in the text's own colour.
    EXPECT_EQ(items[2].text->Runs().size(), 2u);
    // Switching off the canvas hides the panel's image and text together and leaves only the board
    // sprite.
    canvas.SetActive(false);
    BuildDrawList(scene, items);
    EXPECT_EQ(items.size(), 1u);
}

}  // namespace
}  // namespace engine
