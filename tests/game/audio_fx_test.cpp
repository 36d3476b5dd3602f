// The sound switch and its stored preference, and the eight cues.
#include <gtest/gtest.h>

#include <optional>

#include "board_fixture.hpp"
#include "engine/ui.hpp"

namespace ludo {
namespace {

// One AudioFX on a fresh scene, with two sound buttons, over shared preferences (a "restart" is a
// new SoundScene on the same prefs).
struct SoundScene {
    // The preferences are held by pointer through the devices, so the caller's object must outlive
    // this scene. That is also what lets a second SoundScene see what the first one stored.
    explicit SoundScene(engine::MemoryPrefs& prefs) {
        engine::Devices d = devices.Get();
        d.prefs = &prefs;
        scene.emplace(d);
        auto& obj = scene->CreateObject("AudioFX");
        obj.AddComponent<engine::AudioSource>();
        fx = &obj.AddComponent<AudioFX>();
        for (int i = 0; i < 8; ++i) fx->audioFxClips[i] = {testing::kClipNames[i]};
        // Picture() relies on this order: index 0 is the picture for on, index 1 the one for off.
        fx->soundOnOffSprites = {engine::Sprite{"art/sound_on.svg"}, engine::Sprite{"art/sound_off.svg"}};
        for (int b = 0; b < 2; ++b) {
            auto& button = scene->CreateObject("SoundButton" + std::to_string(b));
            fx->buttonImages[b] = &button.AddComponent<engine::UIImage>();
        }
        // Begin comes after the clips, pictures and buttons are in place, since the cases with no
        // presses already expect the right picture and volume straight after construction.
        scene->Begin();
    }
    // Which picture both buttons show (0 on, 1 off), or -1 when they differ or show neither.
    int Picture() const {
        const auto& a = fx->buttonImages[0]->sprite;
        if (a != fx->buttonImages[1]->sprite) return -1;
        if (a == fx->soundOnOffSprites[0]) return 0;
        if (a == fx->soundOnOffSprites[1]) return 1;
        return -1;
    }
    // Declared before the scene, so the devices are built first and destroyed last. The scene is
    // optional because it can only be made once the constructor has swapped in the caller's
    // preferences.
    engine::HeadlessDevices devices;
    std::optional<engine::Scene> scene;
    AudioFX* fx = nullptr;
};

// An empty "stored" means the key does not exist before the start, and an empty "storedAfter"
// means it must still not exist at the end.
struct SwitchCase {
    const char* label;
    std::optional<int> stored;  // before the scene starts
    int presses;
    int picture;  // expected after the presses
    float volume;
    std::optional<int> storedAfter;
};

class SoundSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SoundSwitch, DecidesByTheStoredValue) {
    const SwitchCase& c = GetParam();
    engine::MemoryPrefs prefs;
    // The value has to be stored before the scene is built, because the switch takes its first
    // state from it.
    if (c.stored) prefs.SetInt("sound", *c.stored);
    SoundScene s(prefs);
    for (int i = 0; i < c.presses; ++i) s.fx->SoundOnOff();
    EXPECT_EQ(s.Picture(), c.picture);
    EXPECT_EQ(s.devices.audio.GlobalVolume(), c.volume);
    if (c.storedAfter) {
        // The fallback of -99 is a value no case expects, so a missing key cannot pass for a
        // stored 0 or 1.
        EXPECT_EQ(prefs.GetInt("sound", -99), *c.storedAfter);
    } else {
        EXPECT_FALSE(prefs.HasKey("sound"));
    }
}

// Starting up writes nothing: the first start leaves no key, and an odd 7 stays 7. Only a press
// stores a value, and it stores 0 or 1. With 7 stored the sound counts as off, so one press turns
// it on and replaces the 7 with 1.
INSTANTIATE_TEST_SUITE_P(
    Prefs, SoundSwitch,
    ::testing::Values(SwitchCase{"FirstStart", std::nullopt, 0, 0, 1.0f, std::nullopt},
                      SwitchCase{"OnePress", std::nullopt, 1, 1, 0.0f, 0},
                      SwitchCase{"TwoPresses", std::nullopt, 2, 0, 1.0f, 1},
                      SwitchCase{"StoredOff", 0, 0, 1, 0.0f, 0},
                      SwitchCase{"StoredOffPressed", 0, 1, 0, 1.0f, 1},
                      SwitchCase{"OddValueReadsAsOff", 7, 0, 1, 0.0f, 7},
                      SwitchCase{"OddValuePressedTurnsOn", 7, 1, 0, 1.0f, 1}),
    [](const auto& info) { return std::string(info.param.label); });

// The inner block destroys the first scene, so the preferences are all that carries the choice
// over to the second.
TEST(SoundSwitchRestart, OffSurvivesANewSoundComponent) {
    engine::MemoryPrefs prefs;
    {
        SoundScene first(prefs);
        first.fx->SoundOnOff();
    }
    SoundScene again(prefs);
    EXPECT_EQ(again.Picture(), 1);
    EXPECT_EQ(again.devices.audio.GlobalVolume(), 0.0f);
    again.fx->SoundOnOff();
    EXPECT_EQ(again.Picture(), 0);
    EXPECT_EQ(prefs.GetInt("sound", -99), 1);
}

// Sets the volume and the preference against each other in both directions. With the volume at 0
// and nothing stored, a press must still switch off; with the volume at 1 and 0 stored, it must
// switch on.
TEST(SoundSwitchRestart, PressReadsThePreferenceNotTheVolume) {
    engine::MemoryPrefs prefs;
    SoundScene s(prefs);
    s.devices.audio.SetGlobalVolume(0);  // someone else silenced the app; the switch still says on
    s.fx->SoundOnOff();
    EXPECT_EQ(prefs.GetInt("sound", -99), 0);
    EXPECT_EQ(s.Picture(), 1);
    prefs.SetInt("sound", 0);
    s.devices.audio.SetGlobalVolume(1);
    s.fx->SoundOnOff();
    EXPECT_EQ(prefs.GetInt("sound", -99), 1);
    EXPECT_EQ(s.devices.audio.GlobalVolume(), 1.0f);
}

// The cues are called in the order of kClipNames, so play i must match name i % 8; the ninth play,
// i = 8, wraps round to "piece_move" again. With the sound off the plays are still recorded, at
// volume 0.
TEST(SoundCues, EachPlaysItsClipOnceAndStillPlaysWithSoundOff) {
    engine::MemoryPrefs prefs;
    prefs.SetInt("sound", 0);
    SoundScene s(prefs);
    AudioFX& fx = *s.fx;
    fx.PieceMove();
    fx.DiceUnRoll();
    fx.DiceRoll();
    fx.PieceAtFinalHome();
    fx.PieceCaptured();
    fx.ToggleSelectionChange();
    fx.ButtonClicked();
    fx.GameOver();
    fx.PieceMove();  // overlapping plays are independent
    const auto& played = s.devices.audio.played;
    ASSERT_EQ(played.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(played[i].clip, testing::kClipNames[i % 8]) << i;
        EXPECT_EQ(played[i].volume, 0.0f) << i;
    }
}

}  // namespace
}  // namespace ludo
