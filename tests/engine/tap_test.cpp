/*
 * Checks which object takes a tap when several lie under the same point. Each test builds a small
 * scene, sends a tap in reference pixels and compares two results: the string the tap returns,
 * "ui:" or "area:" plus an object name, and the names the callbacks recorded. The UI is tried
 * before the board's tap areas. Among areas, the sorting layer decides first, then the order in
 * the layer, then the place in the tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace engine {
namespace {

// Where a world point (board units) is on the reference canvas (pixels, top-left origin).
Vec2 PixelOf(Vec2 world) { return Scene::CanvasToReference(Scene::WorldToCanvas(world)); }

class TapTest : public testing::Test {
protected:
    // The list runs from back to front, so "Moving" beats "Dice" and "Dice" beats "Board" wherever
    // areas overlap.
    TapTest() { scene.sortingLayers = {"Default", "Board", "Dice", "Moving"}; }

    // An object with a circle tap area of `radius` board units and a picture on `layer`.
    CircleTapArea& Area(const std::string& name, const std::string& layer, float radius = 0.5f,
                        SceneObject* parent = nullptr) {
        SceneObject& o = scene.CreateObject(name, parent);
        auto& s = o.AddComponent<SpriteRenderer>();
        s.sprite = {"art/x.svg", {1, 1}};
        s.sortingLayer = layer;
        auto& a = o.AddComponent<CircleTapArea>();
        a.radius = radius;
        // The name is captured by value because the callback runs long after this call's arguments
        // are gone.
        a.onTap = [this, name] { tapped.push_back(name); };
        return a;
    }

    // The centre is measured from the middle of the canvas, so {0, 0} lies at reference pixel
    // (240, 427). All buttons share one canvas, made on the first call, and later buttons become
    // later siblings that lie on top.
    UIButton& Button(const std::string& name, Vec2 canvasCentre, Vec2 size) {
        if (!canvas) {
            canvas = &scene.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
        }
        SceneObject& o = scene.CreateObject(name, canvas);
        o.localPosition = {canvasCentre.x, canvasCentre.y, 0};
        o.AddComponent<UIRect>().size = size;
        o.AddComponent<UIImage>();
        auto& b = o.AddComponent<UIButton>();
        b.onClick.push_back([this, name] { tapped.push_back(name); });
        return b;
    }

    Scene scene;
    SceneObject* canvas = nullptr;
    // Filled by callbacks only, so a tap that is blocked without clicking anything leaves it
    // unchanged.
    std::vector<std::string> tapped;
};

TEST_F(TapTest, TheTopmostSortingLayerTakesTheTapWhateverTheTreeOrder) {
    // Created front layer first, so tree order alone would pick "board" and fail the test.
    Area("moving", "Moving");
    Area("dice", "Dice");
    Area("board", "Board");
    EXPECT_EQ(scene.Tap(PixelOf({0.1f, 0})), "area:moving");
    EXPECT_EQ(tapped, (std::vector<std::string>{"moving"}));
}

TEST_F(TapTest, AnAreaRanksByThePicturesDrawnBelowItsObject) {
    // As on a piece: the area sits on "Scale", the pictures on its children.
    auto piece = [&](const std::string& name, const std::string& layer) {
        SceneObject& scale = scene.CreateObject(name);
        auto& a = scale.AddComponent<CircleTapArea>();
        a.radius = 0.2f;
        a.onTap = [this, name] { tapped.push_back(name); };
        for (int order = 0; order < 3; ++order) {
            auto& s = scene.CreateObject("Part", &scale).AddComponent<SpriteRenderer>();
            s.sprite = {"art/piece.svg", {0.42f, 0.42f}};
            s.sortingLayer = layer;
            s.orderInLayer = order;
        }
    };
    // The highlighted piece comes first in the tree, so it can win only through its children's
    // layer.
    piece("highlighted", "Moving");
    piece("normal", "Board");
    EXPECT_EQ(scene.Tap(PixelOf({0, 0})), "area:highlighted");
}

TEST_F(TapTest, DisabledAreasAndInactiveObjectsAreSkipped) {
    Area("board", "Board");
    Area("dice", "Dice").enabled = false;
    Area("moving", "Moving").gameObject().SetActive(false);
    SceneObject& hiddenParent = scene.CreateObject("HiddenParent");
    hiddenParent.SetActive(false);
    // This child is active itself and on the front layer; only its inactive parent rules it out.
    Area("child", "Moving", 0.5f, &hiddenParent);
    EXPECT_EQ(scene.Tap(PixelOf({0, 0})), "area:board");
    EXPECT_EQ(scene.Tap(PixelOf({3, 3})), "");
    EXPECT_EQ(tapped, (std::vector<std::string>{"board"}));
}

TEST_F(TapTest, ALaterAreaInTreeOrderWinsATieAndOrderInLayerBreaksOne) {
    Area("first", "Board");
    Area("second", "Board");
    EXPECT_EQ(scene.Tap(PixelOf({0, 0})), "area:second");
    // Both areas share a layer, so the higher order now outranks the later place in the tree.
    scene.Find("first")->GetComponent<SpriteRenderer>()->orderInLayer = 3;
    EXPECT_EQ(scene.Tap(PixelOf({0, 0})), "area:first");
}

TEST_F(TapTest, CircleAreasFollowTheObjectsWorldScale) {
    SceneObject& piece = scene.CreateObject("Piece");
    piece.localPosition = {1, 1, 0};
    Area("scale", "Board", 0.2f, &piece);
    // The radius scales with the parent: 0.2 x 0.5 = 0.1, so a tap 0.08 from the centre hits and
    // one 0.15 away misses. At scale 2 the radius is 0.4 and 0.35 hits.
    piece.localScale = {0.5f, 0.5f, 1};
    EXPECT_EQ(scene.Tap(PixelOf({1.08f, 1})), "area:scale");
    EXPECT_EQ(scene.Tap(PixelOf({1.15f, 1})), "");
    piece.localScale = {2, 2, 1};
    EXPECT_EQ(scene.Tap(PixelOf({1.35f, 1})), "area:scale");
    piece.localScale = {0, 0, 1};  // shrunk away: nothing left to tap
    EXPECT_EQ(scene.Tap(PixelOf({1, 1})), "");
}

TEST_F(TapTest, PolygonAreasHitInsideTheShapeOnly) {
    SceneObject& die = scene.CreateObject("Die");
    die.localPosition = {-1.62f, -3.25f, 0};
    die.rotation = 45;
    auto& a = die.AddComponent<PolygonTapArea>();
    // The corners are 0.36 x sqrt 2, about 0.51, from the centre, so after the 45 degree turn a
    // point 0.45 straight up is inside. The offset (0.3, 0.3) is about 0.42 out along a direction
    // where the turned edge lies at 0.36, so it misses.
    a.points = {{-0.36f, -0.36f}, {0.36f, -0.36f}, {0.36f, 0.36f}, {-0.36f, 0.36f}};
    EXPECT_EQ(scene.Tap(PixelOf({-1.62f, -3.25f + 0.45f})), "area:Die");  // a corner, turned upwards
    EXPECT_EQ(scene.Tap(PixelOf({-1.62f + 0.3f, -3.25f + 0.3f})), "");  // inside the square before turning
    const Vec2 c = a.CentreWorld();
    EXPECT_NEAR(c.x, -1.62f, 1e-5);
    EXPECT_NEAR(c.y, -3.25f, 1e-5);
}

TEST_F(TapTest, TheUIGetsTheTapFirst) {
    Area("board", "Moving", 1.0f);
    Button("play", {0, 0}, {100, 50});
    EXPECT_EQ(scene.Tap({240, 427}), "ui:play");
    EXPECT_EQ(tapped, (std::vector<std::string>{"play"}));
    // The button reaches 50 pixels either side of its centre, so 70 is past its edge.
    EXPECT_EQ(scene.Tap({240 + 70, 427}), "area:board");  // beside the button, still on the area
}

TEST_F(TapTest, HiddenOrNonBlockingUIPassesTheTapOn) {
    Area("board", "Board");
    UIButton& b = Button("panel", {0, 0}, {200, 200});
    b.gameObject().SetActive(false);
    EXPECT_EQ(scene.Tap({240, 427}), "area:board");
    b.gameObject().SetActive(true);
    b.interactable = false;  // an image still blocks the tap but nothing is clicked
    EXPECT_EQ(scene.Tap({240, 427}), "ui:panel");
    // With the button not interactable and the image no longer a target, nothing in the UI stops
    // the tap.
    b.gameObject().GetComponent<UIImage>()->raycastTarget = false;
    EXPECT_EQ(scene.Tap({240, 427}), "area:board");
    EXPECT_EQ(tapped, (std::vector<std::string>{"board", "board"}));
}

TEST_F(TapTest, ALaterSiblingDrawnOnTopTakesTheTapAndAHigherCanvasComesFirst) {
    Button("under", {0, 0}, {200, 200});
    Button("over", {0, 0}, {100, 100});
    EXPECT_EQ(scene.Tap({240, 427}), "ui:over");
    SceneObject& popup = scene.CreateObject("Popup");
    popup.AddComponent<Canvas>().sortingOrder = 5;
    SceneObject& close = scene.CreateObject("close", &popup);
    close.AddComponent<UIRect>().size = {300, 300};
    // This button has no image, yet it takes the tap by itself.
    close.AddComponent<UIButton>().onClick.push_back([&] { tapped.push_back("close"); });
    EXPECT_EQ(scene.Tap({240, 427}), "ui:close");
}

TEST_F(TapTest, APictureInsideAControlClicksThatControl) {
    Area("board", "Board");
    UIButton& play = Button("Play", {0, 0}, {100, 100});
    SceneObject& icon = scene.CreateObject("Icon", &play.gameObject());
    icon.AddComponent<UIRect>().size = {60, 60};
    icon.AddComponent<UIImage>();
    EXPECT_EQ(scene.Tap({240, 427}), "ui:Play");
    play.interactable = false;
    // With no interactable control above it, the icon is reported under its own name. It still
    // blocks the tap, so the board area is not reached.
    EXPECT_EQ(scene.Tap({240, 427}), "ui:Icon");
    EXPECT_EQ(tapped, (std::vector<std::string>{"Play"}));
}

TEST_F(TapTest, QueuedTapsAreDeliveredInTheNextStep) {
    Area("board", "Board");
    // Queuing only stores the tap; no callback runs until the step.
    scene.QueueTap(PixelOf({0, 0}));
    EXPECT_TRUE(tapped.empty());
    scene.Step(1.0 / 60);
    EXPECT_EQ(tapped, (std::vector<std::string>{"board"}));
}

}  // namespace
}  // namespace engine
