/*
 * Checks the interface parts of the engine: colour mark-up in text, buttons, toggles and their
 * groups, vertical layout, and the choice of the main camera. The mark-up cases are plain input
 * and output, while the others build a small scene, act on its components and read the state back.
 * Toggles share state through their group, so acting on one can change another, and the fixture
 * logs those changes in the order they fire. The layout is checked after Begin and a Step, which
 * is when the positions are expected to be up to date.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace engine {
namespace {

// ---- Colour mark-up --------------------------------------------------------------------------

const Color kBase{0, 0, 0, 1};
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

struct MarkupCase {
    const char* name;
    // Runs are compared in order with both text and colour, so a literal stretch split into two
    // runs would fail as well.
    std::string text;
    std::vector<TextRun> runs;
};
// GoogleTest finds this by its argument type and shows the short name when a case fails.
void PrintTo(const MarkupCase& c, std::ostream* os) { *os << c.name; }

class MarkupTest : public testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupTest, SplitsTextIntoColouredRuns) {
    EXPECT_EQ(ParseColorMarkup(GetParam().text, kBase), GetParam().runs);
}

// A tag that cannot be read stays in the text as it was written, and so does a closing tag with
// nothing open: after the rejected #GG0000FF tag the </color> is literal too. Nested tags return
// to the enclosing colour, and an unclosed one lasts to the end of the text. Two hex digits make
// one channel, so alpha 80 is 128 / 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupTest,
    testing::Values(
        MarkupCase{"empty", "", {}},
        MarkupCase{"plain", "GAME OVER", {{"GAME OVER", kBase}}},
        MarkupCase{"eightDigits", "a<color=#FF0000FF>b</color>c", {{"a", kBase}, {"b", kRed}, {"c", kBase}}},
        MarkupCase{"sixDigitsAreOpaque", "<color=#0000ff>b</color>", {{"b", kBlue}}},
        MarkupCase{"alpha", "<color=#FF000080>h</color>", {{"h", Color{1, 0, 0, 128 / 255.0f}}}},
        MarkupCase{"logo",
                   "<color=#FF5A5AFF>L</color><color=#00C0FFFF>U</color>",
                   {{"L", Color::FromHex(0xFF5A5AFF)}, {"U", Color::FromHex(0x00C0FFFF)}}},
        MarkupCase{"nested",
                   "<color=#FF0000FF>a<color=#0000FFFF>b</color>c</color>d",
                   {{"a", kRed}, {"b", kBlue}, {"c", kRed}, {"d", kBase}}},
        MarkupCase{"badDigits", "<color=#GG0000FF>x</color>", {{"<color=#GG0000FF>x</color>", kBase}}},
        MarkupCase{"shortCode", "<color=#F00>x", {{"<color=#F00>x", kBase}}},
        MarkupCase{"noClosingBracket", "a<color=#FF0000FF", {{"a<color=#FF0000FF", kBase}}},
        MarkupCase{"namedColour", "<color=red>x</color>", {{"<color=red>x</color>", kBase}}},
        MarkupCase{"strayClose", "a</color>b", {{"a</color>b", kBase}}},
        MarkupCase{"unclosed", "x<color=#0000FFFF>go", {{"x", kBase}, {"go", kBlue}}},
        MarkupCase{"bracketInText", "1 < 2 <color=#FF0000FF>></color>", {{"1 < 2 ", kBase}, {">", kRed}}}));

// ---- Buttons and toggles ---------------------------------------------------------------------

TEST(ButtonTest, ClickRunsEveryHandlerInOrderUnlessNotInteractable) {
    Scene scene;
    auto& b = scene.CreateObject("B").AddComponent<UIButton>();
    std::vector<int> calls;
    b.onClick = {[&] { calls.push_back(1); }, [&] { calls.push_back(2); }};
    b.Click();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    b.interactable = false;
    b.Click();
    // Still the two calls from the first click.
    EXPECT_EQ(calls.size(), 2u);
}

class ToggleTest : public testing::Test {
protected:
    ToggleTest() {
        SceneObject& g = scene.CreateObject("Group");
        group = &g.AddComponent<ToggleGroup>();
        for (const char* name : {"Two", "Three", "Four"}) {
            SceneObject& o = scene.CreateObject(name, &g);
            SceneObject& mark = scene.CreateObject("Checkmark", &o);
            auto& t = o.AddComponent<UIToggle>();
            // The link is made both ways: the toggle names its group here, and the group lists the
            // toggle below.
            t.group = group;
            t.checkmark = &mark;
            t.onValueChanged.push_back([this](UIToggle& changed) {
                // Logs the toggle's name and its new state, for example "Three:on", so a test can
                // check both who changed and in what order.
                changes.push_back(changed.gameObject().Name() + (changed.IsOn() ? ":on" : ":off"));
            });
            group->toggles.push_back(&t);
            toggles.push_back(&t);
        }
        // Set silently and before Begin, so the tests start with "Two" on and an empty change log.
        toggles[0]->SetIsOnWithoutNotify(true);
        scene.Begin();
    }

    Scene scene;
    ToggleGroup* group = nullptr;
    std::vector<UIToggle*> toggles;
    std::vector<std::string> changes;
};

TEST_F(ToggleTest, TurningOneOnTurnsTheOtherOffAndEachChangeFires) {
    EXPECT_TRUE(toggles[0]->checkmark->ActiveSelf());
    EXPECT_FALSE(toggles[1]->checkmark->ActiveSelf());
    toggles[1]->Click();
    EXPECT_TRUE(toggles[1]->IsOn());
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_FALSE(toggles[0]->checkmark->ActiveSelf());
    EXPECT_TRUE(toggles[1]->checkmark->ActiveSelf());
    // The toggle that loses its place reports first, then the one that was turned on.
    EXPECT_EQ(changes, (std::vector<std::string>{"Two:off", "Three:on"}));
    toggles[2]->SetIsOn(true);
    EXPECT_FALSE(toggles[1]->IsOn());
    // Turning "Four" on in code adds two more changes, one for "Three" going off and one for
    // "Four" itself.
    EXPECT_EQ(changes.size(), 4u);
}

TEST_F(ToggleTest, ClickingTheOnToggleDoesNothingUnlessTheGroupAllowsSwitchOff) {
    // Without allowSwitchOff a click may not leave the group with nothing on, so the toggle stays
    // on and nothing fires.
    toggles[0]->Click();
    EXPECT_TRUE(toggles[0]->IsOn());
    EXPECT_TRUE(changes.empty());
    group->allowSwitchOff = true;
    toggles[0]->Click();
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_EQ(changes, (std::vector<std::string>{"Two:off"}));
}

TEST_F(ToggleTest, NotInteractableTogglesIgnoreClicksAndSilentSetsFireNothing) {
    toggles[1]->interactable = false;
    toggles[1]->Click();
    EXPECT_FALSE(toggles[1]->IsOn());
    // Skips the handlers but must still bring the checkmark up to date.
    toggles[2]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(toggles[2]->checkmark->ActiveSelf());
}

TEST(ToggleGroupTest, AToggleThatOnlyNamesItsGroupStillJoinsIt) {
    Scene scene;
    auto& group = scene.CreateObject("Group").AddComponent<ToggleGroup>();
    auto& a = scene.CreateObject("A").AddComponent<UIToggle>();
    auto& b = scene.CreateObject("B").AddComponent<UIToggle>();
    // The group's own toggles list is left empty here; setting the toggle's group pointer has to
    // be enough for turning b on to turn a off.
    a.group = &group;
    b.group = &group;
    a.SetIsOn(true);
    b.SetIsOn(true);
    EXPECT_FALSE(a.IsOn());
}

// ---- Vertical layout -------------------------------------------------------------------------

TEST(VerticalLayoutTest, StacksActiveChildrenFromTheTopByTheirHeightsAndKeepsTheirX) {
    Scene scene;
    SceneObject& list = scene.CreateObject("List");
    auto& layout = list.AddComponent<VerticalLayout>();
    layout.top = 200;
    layout.spacing = 10;
    std::vector<SceneObject*> items;
    for (float h : {100.0f, 50.0f, 80.0f}) {
        SceneObject& item = scene.CreateObject("Item", &list);
        item.AddComponent<UIRect>().size = {300, h};
        // The y is far off on purpose, so that it must be replaced, while the x of 17 must survive
        // the layout.
        item.localPosition = {17, -999, 0};
        items.push_back(&item);
    }
    items[1]->SetActive(false);  // a hidden item takes no room
    scene.Begin();
    scene.Step(0.1);
    // y is the middle of the item: the top at 200 less half of the height of 100.
    EXPECT_FLOAT_EQ(items[0]->localPosition.y, 150);
    EXPECT_FLOAT_EQ(items[2]->localPosition.y, 50);  // 200 - 100 - 10 - 40
    EXPECT_FLOAT_EQ(items[2]->localPosition.x, 17);
    items[1]->SetActive(true);
    scene.Step(0.1);
    // With the middle item back, its top is at 200 - 100 - 10 = 90 and its middle at 65. The last
    // item then starts at 30 and has its middle at -10.
    EXPECT_FLOAT_EQ(items[1]->localPosition.y, 65);
    EXPECT_FLOAT_EQ(items[2]->localPosition.y, -10);
}

TEST(CameraTest, TheMainCameraIsTheFirstCameraOfTheScene) {
    Scene scene;
    EXPECT_EQ(MainCamera(scene), nullptr);
    // An object without a Camera comes first, so the search has to look for the component and not
    // take the first object.
    scene.CreateObject("Canvas").AddComponent<Canvas>();
    auto& first = scene.CreateObject("Main Camera").AddComponent<Camera>();
    scene.CreateObject("Other").AddComponent<Camera>();
    EXPECT_EQ(MainCamera(scene), &first);
}

}  // namespace
}  // namespace engine
