/*
 * Assembles the playing board inside a scene and returns pointers to its parts. Game logic and
 * audio are created first because the board setup is then wired to both; the board picture, setup
 * and dice are all made with the gameplay board object as parent. A listener on the game logic
 * passes each game start on to analytics and adverts.
 */
#include "app/board_builder.hpp"

#include <string>

#include "engine/audio.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_dice.hpp"
#include "game/game_logic.hpp"
#include "online/ad_manager.hpp"
#include "online/firebase_manager.hpp"
#include "sound/synth.hpp"
#include "ui/audio_fx.hpp"

namespace ludo::app {

namespace {
// A game set up sends the analytics event of its choices and asks for an interstitial advert,
// through the services the scene has running.
class ServicesOnGameStart final : public GameListener {
public:
    void OnGameStarted(const GameStart& g) override {
        // Each service is looked up when a game starts, not when the board is built, and either
        // may be absent without stopping the other. The event text is theme, type, player count
        // and user colour, joined by underscores.
        if (FirebaseManager::instance) {
            std::string event;
            event.append(ToString(g.theme)).append("_").append(ToString(g.type));
            event.append("_").append(ToString(g.playerCount)).append("_").append(ToString(g.userColor));
            FirebaseManager::instance->SendCustomAnalyticsEvent(event);
        }
        if (AdManager::instance) AdManager::instance->ShowInterstitial();
    }
};
}  // namespace

BoardObjects BuildBoard(engine::Scene& scene, const BoardArt& art) {
    BoardObjects b;
    // Replaces whatever sorting layers the scene had.
    scene.sortingLayers = BoardSortingLayers();

    b.gameLogicObject = &scene.CreateObject("GameLogic");
    b.gameLogic = &b.gameLogicObject->AddComponent<GameLogic>();
    // Static storage also keeps the address given to AddListener valid after this function
    // returns.
    static ServicesOnGameStart services;  // holds nothing of its own, so every board shares it
    b.gameLogic->AddListener(&services);

    b.audioObject = &scene.CreateObject("AudioFX");
    b.audioObject->AddComponent<engine::AudioSource>();
    b.audioFX = &b.audioObject->AddComponent<AudioFX>();
    // A clip's slot is its cue's numeric value, so the array needs at least kCueCount slots.
    for (int cue = 0; cue < sound::kCueCount; ++cue)
        b.audioFX->audioFxClips[cue] = {std::string(sound::ClipName(static_cast<sound::Cue>(cue)))};
    b.gameLogic->AudioFXRef = b.audioFX;

    b.gameplayBoard = &scene.CreateObject("GameplayBoard");
    b.screenFit = &b.gameplayBoard->AddComponent<ScreenResolutionManager>();
    b.screenFit->gameboard = b.gameplayBoard;

    b.boardPicture = &MakeBoardPicture(scene, b.gameplayBoard, art, GameTheme::Bright);

    b.boardSetupObject = &scene.CreateObject("BoardSetup", b.gameplayBoard);
    GameBoardSetup& setup = b.boardSetupObject->AddComponent<GameBoardSetup>();
    b.boardSetup = &setup;
    setup.GameLogicRef = b.gameLogic;
    setup.AudioFXRef = b.audioFX;
    setup.pieceTemplate = MakePieceTemplate(art);
    setup.boardPicture = b.boardPicture;
    setup.themeBrightBoardSprite = art.Board(GameTheme::Bright);
    // The fields spelled Googlet and Google take the Dark theme's art.
    setup.themeGoogletBoardSprite = art.Board(GameTheme::Dark);
    setup.seatColors = art.seatColors;
    // Slot c holds the sprite of the PlayerColor whose value is c, from 0 to 3.
    for (int c = 0; c < 4; ++c) {
        setup.themeBrightPieceColorSprites[c] = art.Piece(GameTheme::Bright, static_cast<PlayerColor>(c));
        setup.themeGooglePieceColorSprites[c] = art.Piece(GameTheme::Dark, static_cast<PlayerColor>(c));
    }

    // Corners count from 1 but the arrays from 0, so corner 4 lands in slot 3. Every die is left
    // inactive here.
    for (int corner = 1; corner <= 4; ++corner) {
        engine::SceneObject& die = MakeDice(scene, b.gameplayBoard, art, corner);
        die.SetActive(false);
        b.dice[corner - 1] = &die;
        b.diceComponents[corner - 1] = die.GetComponent<GameDice>();
        setup.gameDice[corner - 1] = &die;
    }
    return b;
}

}  // namespace ludo::app
