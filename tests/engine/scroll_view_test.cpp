// A scrolling list: what its window clips is neither drawn nor tapped, and the wheel, a drag and
// the paging keys move it within its bounds, while a press that does not drag still clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace engine {
namespace {

// A window 200 x 300 at the canvas centre over a full-screen button, holding eight 100 x 60 items
// stacked from 10 below its top, 10 apart: the list is 560 tall, so it scrolls by 270.
class ScrollViewTest : public testing::Test {
protected:
    void SetUp() override {
        SceneObject& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        SceneObject& behind = scene.CreateObject("Behind", &canvas);
        behind.AddComponent<UIRect>().size = {480, 854};
        behind.AddComponent<UIButton>().onClick.push_back([this] { clicks.push_back("Behind"); });
        SceneObject& window = scene.CreateObject("List", &canvas);
        window.AddComponent<UIRect>().size = {200, 300};
        view = &window.AddComponent<ScrollView>();
        SceneObject& content = scene.CreateObject("Content", &window);
        content.AddComponent<UIRect>().size = {200, 300};
        auto& layout = content.AddComponent<VerticalLayout>();
        layout.top = 140;
        layout.spacing = 10;
        view->content = &content;
        SceneObject& thumb = scene.CreateObject("Thumb", &window);
        thumb.localPosition = {96, 0, 0};
        view->bar = &thumb.AddComponent<UIRect>();
        view->bar->size = {6, 10};
        for (int i = 0; i < 8; ++i) {
            const std::string name = "Item" + std::to_string(i);
            SceneObject& item = scene.CreateObject(name, &content);
            item.AddComponent<UIRect>().size = {100, 60};
            item.AddComponent<UIImage>().sprite = {"art/card.svg", {100, 60}};
            item.AddComponent<UIButton>().onClick.push_back([this, name] { clicks.push_back(name); });
            items.push_back(&item);
        }
        scene.Step(1.0 / 60);  // arranged
    }
    // The reference pixel (top-left origin, y down) of a canvas point.
    static Vec2 At(float x, float y) { return Scene::CanvasToReference({x, y}); }
    float ItemY(int i) const { return items[static_cast<size_t>(i)]->GetComponent<UIRect>()->CentreCanvas().y; }
    // A mouse press, `moves` steps to a point `dy` reference pixels lower on screen, and the release.
    void Drag(Vec2 from, float dy, int moves = 4) {
        scene.QueueTap(from);
        scene.QueuePointer({PointerEvent::Kind::Down, from});
        scene.Step(1.0 / 60);
        for (int i = 1; i <= moves; ++i) {
            scene.QueuePointer({PointerEvent::Kind::Move, {from.x, from.y + dy * static_cast<float>(i) / moves}});
            scene.Step(1.0 / 60);
        }
        scene.QueuePointer({PointerEvent::Kind::Up, {from.x, from.y + dy}});
        scene.Step(1.0 / 60);
    }

    Scene scene;
    ScrollView* view = nullptr;
    std::vector<SceneObject*> items;
    std::vector<std::string> clicks;
};

TEST_F(ScrollViewTest, TheWheelScrollsWithinTheListAndOnlyOverTheWindow) {
    EXPECT_FLOAT_EQ(view->MaxOffset(), 270);
    EXPECT_FLOAT_EQ(ItemY(0), 110);
    struct Turn {
        Vec2 at;
        float notches;
        float offset;  // after the turn
    } turns[] = {
        {At(0, 0), -1, 52},      // towards the player: further down the list
        {At(0, 0), -10, 270},    // no further than the last item
        {At(0, 100), 2, 166},
        {At(150, 0), 1, 166},    // beside the window: nothing
        {At(0, 0), 20, 0},       // back to the top, and no further
    };
    for (const Turn& t : turns) {
        scene.QueueWheel({t.at, t.notches});
        scene.Step(1.0 / 60);
        EXPECT_FLOAT_EQ(view->Offset(), t.offset) << t.notches;
        EXPECT_FLOAT_EQ(ItemY(0), 110 + t.offset);
    }
}

TEST_F(ScrollViewTest, APanelOverTheListTakesTheWheelAndTheKeys) {
    SceneObject& panel = scene.CreateObject("Panel", scene.Find("Canvas"));
    panel.AddComponent<UIRect>().size = {480, 854};
    panel.AddComponent<UIImage>();
    scene.QueueWheel({At(0, 0), -3});
    scene.QueueKey("end");
    scene.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(view->Offset(), 0);
    panel.SetActive(false);
    scene.QueueKey("end");
    scene.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(view->Offset(), 270);
}

TEST_F(ScrollViewTest, PagingKeysMoveByAWindowLessOneWheelStep) {
    const struct {
        const char* key;
        float offset;
    } keys[] = {{"pagedown", 248}, {"pagedown", 270}, {"pageup", 22}, {"end", 270}, {"home", 0}};
    for (const auto& k : keys) {
        scene.QueueKey(k.key);
        scene.Step(1.0 / 60);
        EXPECT_FLOAT_EQ(view->Offset(), k.offset) << k.key;
    }
}

TEST_F(ScrollViewTest, WhatTheWindowClipsIsNotTappedAndTheWindowStopsTapsBetweenItems) {
    // Item 3 sits at -100, below the window's bottom edge at -150 only when scrolled: at rest it
    // shows; items 4 on lie below the window and the spot belongs to what is behind the list.
    EXPECT_EQ(scene.Tap(At(0, ItemY(3))), "ui:Item3");
    EXPECT_FLOAT_EQ(ItemY(4), -170);
    EXPECT_EQ(scene.Tap(At(0, ItemY(4))), "ui:Behind");
    EXPECT_EQ(scene.Tap(At(80, 0)), "ui:List");  // beside the items, inside the window
    EXPECT_EQ(clicks, (std::vector<std::string>{"Item3", "Behind"}));
    view->ScrollTo(270);
    EXPECT_EQ(scene.Tap(At(0, ItemY(0))), "ui:Behind");  // scrolled out above
    EXPECT_EQ(scene.Tap(At(0, ItemY(7))), "ui:Item7");
}

TEST_F(ScrollViewTest, APressClicksAtTheReleaseUnlessItDraggedTheList) {
    // Pressed and released in place: the item is clicked, once, at the release.
    scene.QueueTap(At(0, ItemY(1)));
    scene.QueuePointer({PointerEvent::Kind::Down, At(0, ItemY(1))});
    scene.Step(1.0 / 60);
    EXPECT_TRUE(clicks.empty());
    scene.QueuePointer({PointerEvent::Kind::Up, At(0, ItemY(1))});
    scene.Step(1.0 / 60);
    EXPECT_EQ(clicks, std::vector<std::string>{"Item1"});

    // Dragged 120 up the screen from item 1: the list follows the pointer and nothing is clicked.
    clicks.clear();
    Drag(At(0, ItemY(1)), -120);
    EXPECT_FLOAT_EQ(view->Offset(), 120);
    EXPECT_TRUE(clicks.empty());
    // A wobble within the threshold is still a tap.
    Drag(At(0, ItemY(2)), 5);
    EXPECT_FLOAT_EQ(view->Offset(), 120);
    EXPECT_EQ(clicks, std::vector<std::string>{"Item2"});
    // Dragged down past the top: the list stops at its start.
    Drag(At(0, 0), 400);
    EXPECT_FLOAT_EQ(view->Offset(), 0);
    // A tap without a mouse press (a touch, a script) clicks at once.
    clicks.clear();
    EXPECT_EQ(scene.Tap(At(0, ItemY(0))), "ui:Item0");
    EXPECT_EQ(clicks, std::vector<std::string>{"Item0"});
}

TEST_F(ScrollViewTest, ThePressOfADragThatStartsOutsideTheListDoesNotScrollIt) {
    Drag(At(0, 300), -200);
    EXPECT_FLOAT_EQ(view->Offset(), 0);
    EXPECT_EQ(clicks, std::vector<std::string>{"Behind"});
}

TEST_F(ScrollViewTest, ScrollingIntoViewMovesAsLittleAsBringsTheItemInWithItsMargin) {
    const auto* item5 = items[5]->GetComponent<UIRect>();
    view->ScrollIntoView(*item5, 8);
    // Item 5's bottom (at -270 at rest) now sits 8 above the window's bottom.
    EXPECT_FLOAT_EQ(view->Offset(), 128);
    EXPECT_FLOAT_EQ(ItemY(5) - 30, -142);
    view->ScrollIntoView(*item5, 8);
    EXPECT_FLOAT_EQ(view->Offset(), 128);  // already in view
    // Back up to item 0, whose top then sits its margin under the window's top.
    view->ScrollIntoView(*items[0]->GetComponent<UIRect>(), 8);
    EXPECT_FLOAT_EQ(view->Offset(), 2);
}

TEST_F(ScrollViewTest, TheThumbShowsTheWindowsShareAndPlaceAndHidesWhenAllFits) {
    SceneObject& thumb = view->bar->gameObject();
    ASSERT_TRUE(thumb.ActiveSelf());
    const float h = 300.0f * 300 / (300 + 270);
    EXPECT_FLOAT_EQ(view->bar->size.y, h);
    EXPECT_FLOAT_EQ(thumb.localPosition.y, 150 - h / 2);
    view->ScrollTo(270);
    EXPECT_FLOAT_EQ(thumb.localPosition.y, -150 + h / 2);
    for (size_t i = 3; i < items.size(); ++i) items[i]->SetActive(false);
    scene.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(view->Offset(), 0);  // the shorter list cannot stay scrolled
    EXPECT_FALSE(thumb.ActiveSelf());
}

TEST_F(ScrollViewTest, OnlyTheWindowsPartOfTheListIsDrawnAndItIsClippedToTheWindow) {
    view->ScrollTo(100);
    std::vector<DrawItem> drawn;
    BuildDrawList(scene, drawn);
    // Items 0 (centre at 210, bottom at 180) is wholly out above; 1 to 5 show or cross an edge;
    // 6 and 7 are below the bottom.
    std::vector<float> ys;
    for (const DrawItem& d : drawn) {
        ASSERT_TRUE(d.clipped);
        EXPECT_FLOAT_EQ(d.clipMin.x, -100);
        EXPECT_FLOAT_EQ(d.clipMin.y, -150);
        EXPECT_FLOAT_EQ(d.clipMax.x, 100);
        EXPECT_FLOAT_EQ(d.clipMax.y, 150);
        ys.push_back(d.transform.Translation().y);
    }
    EXPECT_EQ(ys, (std::vector<float>{140, 70, 0, -70, -140}));
}

}  // namespace
}  // namespace engine
