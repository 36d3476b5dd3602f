#include "app/simulation.hpp"

#include <cmath>
#include <ostream>
#include <string>
#include <utility>

#include "board/game_board_setup.hpp"
#include "board/game_dice.hpp"
#include "board/game_piece.hpp"
#include "engine/tap.hpp"
#include "rules/game_logic.hpp"

namespace ludo::app {

namespace {
constexpr double kFrame = 1.0 / 60.0;
// Routines and tweens count as due up to this much early; a frame that near an event is its frame.
constexpr double kDueEarly = 1e-9;
// A scene's clock loses precision as it grows; a fresh scene every so many games keeps every wait
// the same number of frames long.
constexpr int kGamesPerScene = 32;
// Far beyond any real game (a few thousand frames of events); a game this long is stuck.
constexpr std::uint64_t kMaxStepsPerGame = 5'000'000;

void AppendList(std::string& out, const std::vector<int>& values) {
    out += '[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(values[i]);
    }
    out += ']';
}

void AppendOptional(std::string& out, bool present, int value) {
    out += present ? std::to_string(value) : std::string("null");
}
}  // namespace

// Counts the rolls and, when tracing, writes the line of each roll once its next die is known.
class Simulation::Observer : public RollObserver {
public:
    const GameLogic* logic = nullptr;
    std::ostream* out = nullptr;
    int game = 0;
    int rolls = 0;

    void OnRoll(int seat, int drawn, int face) override {
        ++rolls;
        if (!out) return;
        seat_ = seat, drawn_ = drawn, face_ = face;
        movable_.clear();
        captured_.clear();
        moved_ = false;
    }
    void OnMovable(int, const std::vector<int>& pieceIDs) override {
        if (out) movable_ = pieceIDs;
    }
    void OnMoveStart(int, int pieceID, int fromIndex) override {
        if (!out) return;
        moved_ = true;
        piece_ = pieceID, from_ = fromIndex, to_ = fromIndex;
    }
    void OnMoveEnd(int, int, int toIndex) override {
        if (out) to_ = toIndex;
    }
    void OnCapture(int seat, int pieceID) override {
        if (out) captured_.push_back({seat, pieceID});
    }
    void OnNextTurn(int seat) override { WriteLine(true, seat); }
    void OnGameOver() override { WriteLine(false, 0); }

    void WriteClosing() {
        if (!out) return;
        std::string line = "{\"game\":" + std::to_string(game) + ",\"end\":true,\"rolls\":" + std::to_string(rolls) +
                           ",\"winners\":";
        AppendList(line, logic->WinnerIndexList());
        line += "}\n";
        *out << line;
    }

private:
    void WriteLine(bool hasNext, int next) {
        if (!out) return;
        std::string line = "{\"game\":" + std::to_string(game) + ",\"roll\":" + std::to_string(rolls - 1) +
                           ",\"seat\":" + std::to_string(seat_) + ",\"drawn\":" + std::to_string(drawn_) +
                           ",\"face\":" + std::to_string(face_) + ",\"movable\":";
        AppendList(line, movable_);
        line += ",\"piece\":";
        AppendOptional(line, moved_, piece_);
        line += ",\"from\":";
        AppendOptional(line, moved_, from_);
        line += ",\"to\":";
        AppendOptional(line, moved_, to_);
        line += ",\"captured\":[";
        for (size_t i = 0; i < captured_.size(); ++i) {
            if (i) line += ',';
            line += '[' + std::to_string(captured_[i].first) + ',' + std::to_string(captured_[i].second) + ']';
        }
        line += "],\"winners\":";
        AppendList(line, logic->WinnerIndexList());
        line += ",\"next\":";
        AppendOptional(line, hasNext, next);
        line += "}\n";
        *out << line;
    }

    int seat_ = 0, drawn_ = 0, face_ = 0, piece_ = 0, from_ = 0, to_ = 0;
    bool moved_ = false;
    std::vector<int> movable_;
    std::vector<std::pair<int, int>> captured_;
};

Simulation::Simulation(PlayerCount players, std::uint64_t seed, engine::IResources& resources)
    : players_(players), resources_(resources), random_(seed), observer_(std::make_unique<Observer>()) {
    NewScene();
}

Simulation::~Simulation() = default;

void Simulation::NewScene() {
    engine::Devices devices;
    devices.resources = &resources_;
    devices.random = &random_;
    devices.mainThread = &mainThread_;
    scene_.reset();
    scene_ = std::make_unique<engine::Scene>(devices, "Simulation");
    board_ = BuildBoard(*scene_);
    scene_->Begin();
    board_.gameLogic->traceObserver = observer_.get();
    observer_->logic = board_.gameLogic;
    frame_ = 0;
    gamesOnScene_ = 0;
}

void Simulation::Step() {
    if (fixedStep > 0) {
        scene_->Step(fixedStep);
        return;
    }
    const double next = std::min(scene_->scheduler().NextDeadline(), scene_->tweens().NextEventTime());
    long target = frame_ + 1;
    // When the next frame is already due, the search below could only give that frame.
    if (std::isfinite(next) && static_cast<double>(target) * kFrame < next - kDueEarly) {
        // The first frame at which the next routine or tween is due; never before the next frame.
        // Truncation is the floor here: a negative quotient can only give a frame before the next one.
        long k = static_cast<long>((next - kDueEarly) / kFrame);
        while (static_cast<double>(k) * kFrame < next - kDueEarly) ++k;
        target = std::max(target, k);
    }
    scene_->Step(static_cast<double>(target) * kFrame - scene_->Time());
    frame_ = target;
}

void Simulation::PlaySeatZero() {
    if (dieCollider_->enabled && dieObject_->ActiveInHierarchy()) {
        dieCollider_->onTap();
        return;
    }
    bool anyEnabled = false;
    for (const bool* enabled : seatZeroEnabled_) anyEnabled |= *enabled;
    if (!anyEnabled && seatZeroColliders_.size() <= seatZeroEnabled_.size()) return;
    for (engine::TapArea* collider : seatZeroColliders_) {
        if (!collider->enabled) continue;
        GameLogic& logic = *board_.gameLogic;
        const int chosen = logic.ChooseBotPiece(0, logic.CurrentDiceCount());
        seatZeroColliders_[chosen]->onTap();
        return;
    }
}

SimGameResult Simulation::PlayGame() {
    if (gamesOnScene_ == kGamesPerScene) NewScene();
    ++gamesOnScene_;
    SimGameResult result;
    GameLogic& logic = *board_.gameLogic;
    GameBoardSetup& setup = *board_.boardSetup;
    observer_->out = trace;
    observer_->game = games_++;
    observer_->rolls = 0;

    setup.SetupGameBoard(PlayerColor::Red, GameType::WithBot, players_, GameTheme::Bright);
    if (logic.GlobalPieces().empty()) return result;  // the position data could not be loaded
    GameDice& die = *board_.diceComponents[0];
    dieCollider_ = die.diceCollider;
    dieObject_ = &die.gameObject();
    seatZeroColliders_.clear();
    for (auto* obj : setup.CurrentPlayerPieces()[0])
        seatZeroColliders_.push_back(obj->GetComponentInChildren<GamePiece>()->pieceCollider);
    for (size_t i = 0; i < seatZeroEnabled_.size(); ++i)
        seatZeroEnabled_[i] = i < seatZeroColliders_.size() ? &seatZeroColliders_[i]->enabled : &kNeverEnabled;

    const int seats = static_cast<int>(players_);
    const double start = scene_->Time();
    auto& scheduler = scene_->scheduler();
    while (result.steps < kMaxStepsPerGame) {
        PlaySeatZero();
        const bool over = static_cast<int>(logic.WinnerIndexList().size()) == seats - 1;
        if (!scheduler.AnyOwnedBy(&logic)) {
            result.finished = over;
            break;  // over, or nothing left that could move the game on
        }
        Step();
        ++result.steps;
        if (afterStep) afterStep();
    }
    result.seconds = scene_->Time() - start;
    result.rolls = observer_->rolls;
    result.winners = logic.WinnerIndexList();
    for (int s = 0; s < seats; ++s) {
        bool won = false;
        for (int w : result.winners) won = won || w == s;
        if (!won) result.lastSeat = s;
    }
    observer_->WriteClosing();
    if (atEnd) atEnd();

    // Back to the menu, as Home does it.
    scene_->tweens().CancelAll(false);
    setup.ClearGameBoard();
    logic.ClearGameData();
    return result;
}

}  // namespace ludo::app
