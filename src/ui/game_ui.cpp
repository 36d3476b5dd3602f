#include "ui/game_ui.hpp"

#include <algorithm>
#include <string>

#include "engine/translate.hpp"
#include "engine/devices.hpp"
#include "engine/tween.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_logic.hpp"
#include "online/ad_manager.hpp"
#include "online/firebase_manager.hpp"
#include "ui/generic_win_element.hpp"
#include "ui/seat_names.hpp"
#include "ui/seat_texts.hpp"
#include "ui/toggles.hpp"
#include "ui/turn_indicator.hpp"

namespace ludo {

namespace {
void SetShown(engine::SceneObject* obj, bool shown) {
    if (obj) obj->SetActive(shown);
}

void AskForInterstitial() {
    if (AdManager::instance) AdManager::instance->ShowInterstitial();
}

// The one seat of the game missing from the winner list, or -1 while more than one is.
int SeatLeftOn(const std::vector<int>& winnerList, int seats) {
    int left = -1;
    for (int s = 0; s < seats; ++s) {
        if (std::find(winnerList.begin(), winnerList.end(), s) != winnerList.end()) continue;
        if (left >= 0) return -1;
        left = s;
    }
    return left;
}

void SendAnalyticsEvent(const std::string& name) {
    if (FirebaseManager::instance) FirebaseManager::instance->SendCustomAnalyticsEvent(name);
}
}  // namespace

void GameUI::Awake() {
    SetShown(gameplayBoard, false);
    SetShown(gameplayScreen, false);
    SetShown(gameOverScreenPanel, false);
    SetShown(setupProblemNote, false);

    selectedGameType = GameType::Local;
    selectedUserColor = PlayerColor::Red;
    selectedPlayerCount = PlayerCount::Two;
    selectedGameTheme = GameTheme::Bright;
    currentColors = &brightColors;

    PlayButtonTweens();
}

// ---- Toggles ----------------------------------------------------------------------------------

void GameUI::OnValueChangedGameModeToggle(engine::UIToggle& currentToggle) {
    if (!currentToggle.IsOn()) return;
    selectedGameType = currentToggle.gameObject().GetComponent<GenericGameModeToggle>()->gameType;
}

void GameUI::OnValueChangedPlayerColorToggle(engine::UIToggle& currentToggle) {
    if (!currentToggle.IsOn()) return;
    selectedUserColor = currentToggle.gameObject().GetComponent<GenericPlayerColorToggle>()->playerColor;
}

void GameUI::OnValueChangedPlayerCountToggle(engine::UIToggle& currentToggle) {
    if (!currentToggle.IsOn()) return;
    selectedPlayerCount = currentToggle.gameObject().GetComponent<GenericPlayerCountToggle>()->playerCount;
}

void GameUI::OnValueChangedGameThemeToggle(engine::UIToggle& currentToggle) {
    if (!currentToggle.IsOn()) return;
    selectedGameTheme = currentToggle.gameObject().GetComponent<GenericGameThemeToggle>()->gameTheme;
    const bool dark = selectedGameTheme == GameTheme::Dark;
    if (logoText) logoText->text = dark ? kDarkLogo : kBrightLogo;
    currentColors = dark ? &darkColor : &brightColors;
    const std::vector<engine::Sprite>& pictures = dark ? darkColorSprite : brightColorSprite;
    for (size_t j = 0; j < colorSelectionImages.size(); ++j) colorSelectionImages[j]->sprite = pictures[j];
}

// ---- Navigation -------------------------------------------------------------------------------

void GameUI::OnClickPlay() {
    if (selectedGameType == GameType::Online) {
        if (onOnlinePlay) onOnlinePlay();
        return;
    }
    userSeat = 0;
    StartGame();
}

void GameUI::StartOnlineGame(PlayerCount seats, int seat) {
    selectedPlayerCount = seats;
    userSeat = seat;
    StartGame();
}

void GameUI::StartGame() {
    SetShown(gameplayBoard, true);
    SetShown(gameplayScreen, true);
    SetShown(mainSelectionScreenPanel, false);
    SetShown(gameOverScreenPanel, false);

    // Every tween of the app, before the board setup starts the first die's tap animation.
    scene().tweens().CancelAll(false);
    playButtonBackground->color = (*currentColors)[0];
    engine::SceneObject& button = playButtonRect->gameObject();
    button.localScale = {1, 1, 0};
    button.rotation = 0;

    DisableAllWinElements();
    SetShown(setupProblemNote, false);

    // Every player of an online game sees the same colour on the same seat.
    const PlayerColor color = selectedGameType == GameType::Online ? PlayerColor::Red : selectedUserColor;
    if (!GameBoardSetupRef->SetupGameBoard(color, selectedGameType, selectedPlayerCount, selectedGameTheme)) {
        // The board data could not be played on and nothing was built: back to the choices, which
        // say so, rather than an empty board.
        SetShown(gameplayBoard, false);
        SetShown(gameplayScreen, false);
        SetShown(mainSelectionScreenPanel, true);
        SetShown(setupProblemNote, true);
        PlayButtonTweens();
    }
}

void GameUI::OnClickHome() {
    scene().tweens().CancelAll(false);
    GameBoardSetupRef->ClearGameBoard();
    GameLogicRef->ClearGameData();
    // Finds nothing running after the cancel above, so the title stays where it stopped.
    StopGameOverTitileImageTween();

    SetShown(gameplayBoard, false);
    SetShown(gameplayScreen, false);
    SetShown(gameOverScreenPanel, false);
    SetShown(mainSelectionScreenPanel, true);

    PlayButtonTweens();
    AskForInterstitial();
}

void GameUI::OnClickPlayAgain() {
    // Home's own way out, interstitial request included, then Play with the choices Home kept.
    OnClickHome();
    // An online game's room is closed: its players choose again.
    if (selectedGameType != GameType::Online) OnClickPlay();
}

void GameUI::OnClickExit() { scene().RequestQuit(); }

void GameUI::OnRate() {
    SendAnalyticsEvent("ButtonClick_RateButton");
    // The game's page in the software centre, where a player rates the games they installed.
    if (auto* links = scene().devices().links) links->OpenStorePage(LUDO_RATE_URL);
}

void GameUI::OnPrivacyPolicy() {
    // Said in the game: what it keeps here and what it sends where, with no web page to fetch.
    SetShown(privacyPanel, true);
}

void GameUI::ShowScreen(engine::SceneObject& genericScreen) { genericScreen.SetActive(true); }

void GameUI::HideScreen(engine::SceneObject& genericScreen) { genericScreen.SetActive(false); }

void GameUI::RollDiceWith(int wantedFaceCount) {
    GameLogicRef->currentWantedRolledDiceFaceCount = wantedFaceCount;
    GameLogicRef->isTestingWithWantedDice = true;
}

void GameUI::ShowNoMove(int seat) {
    if (turnIndicator) turnIndicator->ShowNoMove(seat);
}

// ---- Play button animations -------------------------------------------------------------------

void GameUI::PlayButtonTweens() {
    engine::Tweens& tweens = scene().tweens();
    engine::SceneObject& button = playButtonRect->gameObject();
    // One clockwise turn: the engine takes -720 degrees the shorter way, to -360.
    tweens.RotateTo(button, -720, 2).SetEase(engine::Ease::OutQuart).SetLoop();
    tweens.Scale(button, {0.5f, 0.5f, 0}, 2).SetEase(engine::Ease::Punch).SetLoop();
    PlayButtonColorStep(1);
}

void GameUI::PlayButtonColorStep(int step) {
    // Steps 1, 2, 3 fade to seat colours 1, 2, 3 and step 4 back to colour 0.
    const engine::Color to = (*currentColors)[step % 4];
    const int next = step == 4 ? 1 : step + 1;
    scene()
        .tweens()
        .ColorTo(playButtonBackground->gameObject(), playButtonBackground->color, to, 1)
        .SetEase(engine::Ease::Linear)
        .SetDelay(1)
        .OnComplete([this, next] { PlayButtonColorStep(next); });
}

// ---- Rank badges and the game-over screen -----------------------------------------------------

void GameUI::EnableWinElementOf(int winIndex, int winRank) {
    // With two seats, seat 1 sits in corner 3.
    const int e = (winIndex == 1 && selectedPlayerCount == PlayerCount::Two) ? 2 : winIndex;
    engine::SceneObject* badge = winElements[e];
    badge->SetActive(true);
    const engine::Color colour = (*currentColors)[GameBoardSetupRef->pieceColorSpritesIndex[winIndex]];
    badge->GetComponent<GenericWinElement>()->SetColorAndSprite(colour, winRankSprites[winRank]);
}

void GameUI::ShowGameOverScreen(const std::vector<int>& winnerList) {
    SendAnalyticsEvent("LUDO_GameWin");
    SetShown(gameplayBoard, false);
    SetShown(gameplayScreen, false);
    for (engine::SceneObject* row : winnerListArray) row->SetActive(false);

    std::string text;
    const int seats = static_cast<int>(selectedPlayerCount);
    int userPlace = seats;  // last, unless the user is in the list
    for (size_t k = 0; k < winnerList.size(); ++k) {
        const int s = winnerList[k];
        text += std::to_string(s);
        engine::SceneObject* row = winnerListArray[k];
        row->SetActive(true);
        FillResultRow(*row, k < winnerRowTexts.size() ? winnerRowTexts[k] : nullptr,
                      k < winnerRowYouTags.size() ? winnerRowYouTags[k] : nullptr,
                      k < winnerRowSeatNumbers.size() ? winnerRowSeatNumbers[k] : nullptr, s, static_cast<int>(k) + 1);
        if (s == userSeat) userPlace = static_cast<int>(k) + 1;
    }
    winnerListText->text = text;
    // The seat left on the board has the last row.
    const int left = SeatLeftOn(winnerList, seats);
    if (lastPlaceRow) {
        lastPlaceRow->SetActive(left >= 0);
        if (left >= 0) FillResultRow(*lastPlaceRow, lastPlaceRowText, lastPlaceYouTag, lastPlaceSeatNumber, left, seats);
    }
    // A kind word beside the result, whatever the place; in pass-and-play, for everyone.
    if (gameOverKindWord) {
        std::string word = engine::Tr("Good game, everyone!");
        if (UserAgainstBots())
            word = userPlace == 1       ? engine::Tr("Well done!")
                   : userPlace == seats ? engine::Tr("Better luck next time!")
                   : userPlace == 2     ? engine::Tr("So close!")
                                        : engine::Tr("Well played!");
        gameOverKindWord->text = word;
    }
    // The user's seat (seat 0, but in an online game) against the others; in pass-and-play every seat is a person, so
    // the headline names the winner.
    if (gameOverHeadline) {
        if (!UserAgainstBots())
            // TRANSLATORS: the headline of a pass-and-play game's end; %s is the winning seat's name or colour.
            gameOverHeadline->text = winnerList.empty() ? "" : engine::Fill(engine::Tr("%s wins!"), {SeatWord(GameBoardSetupRef->pieceColorSpritesIndex[winnerList[0]])});
        else
            gameOverHeadline->text = userPlace == 1 ? engine::Tr("You win!") : YouFinished(userPlace);
    }
    SetShown(gameOverScreenPanel, true);
    PlayGameOverTitleImageTween();
    if (confetti) confetti->SetActive(false);
    if (UserAgainstBots() && userPlace == 1) BurstConfetti();
}

void GameUI::BurstConfetti() {
    confetti->SetActive(true);
    engine::Tweens& tweens = scene().tweens();
    const int n = confetti->ChildCount();
    for (int i = 0; i < n; ++i) {
        engine::SceneObject& piece = *confetti->Child(i);
        // Spread by a fixed pattern, not the game's random source, which deals the dice.
        const float spread = static_cast<float>((i * 37) % 100) / 100.0f;
        const float drift = static_cast<float>((i * 53) % 100) / 100.0f - 0.5f;
        const float x = -220 + 440 * spread;
        piece.localPosition = {x, 440 + 60 * static_cast<float>(i % 5), 0};
        piece.rotation = static_cast<float>((i * 71) % 360);
        piece.SetActive(true);
        if (auto* image = piece.GetComponent<engine::UIImage>()) image->color = (*currentColors)[i % 4];
        const float seconds = 1.6f + 0.8f * static_cast<float>((i * 29) % 100) / 100.0f;
        tweens.MoveLocal(piece, {x + 160 * drift, -470, 0}, seconds).SetEase(engine::Ease::InQuad);
        tweens.RotateBy(piece, drift > 0 ? 540.0f : -540.0f, seconds).SetEase(engine::Ease::Linear).OnComplete([&piece] {
            piece.SetActive(false);
        });
    }
}

void GameUI::FillResultRow(engine::SceneObject& row, engine::UIText* rank, engine::SceneObject* you,
                           engine::UIText* seatNumber, int seat, int place) {
    const int colourIndex = GameBoardSetupRef->pieceColorSpritesIndex[seat];
    const engine::Color colour = (*currentColors)[colourIndex];
    row.GetComponent<engine::UIImage>()->color = colour;
    engine::SceneObject& medal = *row.Child(0);
    medal.Child(0)->GetComponent<engine::UIImage>()->color = colour;
    // Gold, silver and bronze for the first three places; the seat's plain dot further down.
    if (medal.ChildCount() > 1 && !medalSprites.empty()) {
        const bool medalled = place >= 1 && place <= static_cast<int>(medalSprites.size());
        SetShown(medal.Child(1), medalled);
        if (medalled) medal.Child(1)->GetComponent<engine::UIImage>()->sprite = medalSprites[static_cast<size_t>(place - 1)];
        if (!plainMedal.Empty()) medal.Child(0)->GetComponent<engine::UIImage>()->sprite = plainMedal;
    }
    const std::string word = SeatWord(colourIndex);
    if (rank) rank->text = PlaceAndName(place, word);
    // TRANSLATORS: the small chip on a game-over row naming the seat's number.
    if (seatNumber) seatNumber->text = engine::Fill(engine::Tr("seat %d"), {std::to_string(seat)});
    if (you) SetShown(you, seat == userSeat && UserAgainstBots());
    if (rank) FitRowText(*rank, you, word != ColourName(colourIndex));
}

void GameUI::FitRowText(engine::UIText& rank, const engine::SceneObject* you, bool named) {
    auto* rect = rank.gameObject().GetComponent<engine::UIRect>();
    if (!rect) return;
    auto built = std::find_if(rowTextsAsBuilt_.begin(), rowTextsAsBuilt_.end(),
                              [&rank](const RowTextAsBuilt& b) { return b.text == &rank; });
    if (built == rowTextsAsBuilt_.end())
        built = rowTextsAsBuilt_.insert(rowTextsAsBuilt_.end(), {&rank, rank.gameObject().localPosition.x, rect->size.x, rank.fontSize});
    rank.gameObject().localPosition.x = built->x;
    rect->size.x = built->width;
    rank.fontSize = built->fontSize;
    const std::size_t letters = rank.text.size();  // a rank and a name, both ASCII
    if (!named || letters <= engine::CharsThatFit(rect->size, rank.fontSize, rank.bold)) return;
    // Rightwards to the far side of the "YOU" mark, which no row of such a game shows.
    const auto* youRect = you && !you->ActiveSelf() ? you->GetComponent<engine::UIRect>() : nullptr;
    if (youRect) {
        const float left = built->x - built->width / 2;
        const float right = you->localPosition.x + youRect->size.x / 2;
        rect->size.x = right - left;
        rank.gameObject().localPosition.x = (left + right) / 2;
    }
    while (rank.fontSize > 12 && letters > engine::CharsThatFit(rect->size, rank.fontSize, rank.bold)) rank.fontSize -= 1;
}

std::string GameUI::SeatWord(int colourIndex) const {
    if (!UserAgainstBots() && seatNames) {
        const std::string& name = seatNames->NameOf(static_cast<PlayerColor>(colourIndex));
        if (!name.empty()) return name;
    }
    return ColourName(colourIndex);
}

void GameUI::DisableAllWinElements() {
    for (engine::SceneObject* badge : winElements) SetShown(badge, false);
}

void GameUI::PlayGameOverTitleImageTween() {
    // Upright first: Home's cancel of every tween leaves the title at whatever angle it had reached,
    // and a spin from there would be uneven and jump back at every repeat.
    engine::SceneObject& title = gameOverTitielImageRect->gameObject();
    title.rotation = 0;
    // 120 degrees per second, clockwise, for as long as the screen shows.
    scene()
        .tweens()
        .RotateTo(title, -720, 3)
        .SetEase(engine::Ease::Linear)
        .SetLoop();
}

void GameUI::StopGameOverTitileImageTween() {
    engine::SceneObject& title = gameOverTitielImageRect->gameObject();
    engine::Tweens& tweens = scene().tweens();
    if (!tweens.IsTweening(title)) return;
    tweens.Cancel(title);
    tweens.RotateTo(title, 0, 0.5f).SetEase(engine::Ease::OutCubic);
}

}  // namespace ludo
