/*
 * Plays whole games with the bot's choices and returns each one as a SimGameResult, optionally
 * with a JSON trace. CoreSimulation::PlayGame hands callbacks to the rules core's PlayOut and adds
 * up the turn cycle's waits in frames, so no clock runs. Simulation::PlayGame sets up a board in a
 * scene, taps for seat 0 and steps the clock until the game logic owns no routine; an Observer
 * gathers its trace from the logic's events. Both routes write through AppendTraceLine and
 * AppendTraceClosing, so their traces can be compared as plain text. In both, the random source is
 * seeded before the first roll.
 */
#include "app/simulation.hpp"

#include <bit>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/log.hpp"
#include "engine/math.hpp"
#include "engine/tap.hpp"
#include "game/game_board_setup.hpp"
#include "game/game_dice.hpp"
#include "game/game_logic.hpp"
#include "game/game_piece.hpp"
#include "rules/house_rules.hpp"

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
// The core's counterpart of the step limit above, passed to PlayOut. A game cut short by it still
// counts as unfinished, because PlayGame asks IsGameOver rather than assuming the end was reached.
constexpr int kMaxRollsPerGame = 1'000'000;

// Takes the digits lowest first into buf, then reads them back in reverse. Ten digits are the most
// a 32-bit value needs, so 16 places are enough.
void AppendInt(std::string& out, int v) {
    char buf[16];
    int n = 0;
    // The magnitude is taken in unsigned arithmetic, since negating the smallest int would
    // overflow: for -2147483648 this gives 2147483648.
    unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    // The test comes after the first digit, so that 0 is written as "0" and not as nothing.
    do buf[n++] = static_cast<char>('0' + u % 10);
    while ((u /= 10) != 0);
    if (v < 0) out += '-';
    while (n) out += buf[--n];
}

// The count is separate from the container because TraceRoll keeps its winners in a fixed array of
// which only the first winnerCount entries hold seats.
template <class Values>
void AppendList(std::string& out, const Values& values, int count) {
    out += '[';
    for (int i = 0; i < count; ++i) {
        if (i) out += ',';
        AppendInt(out, values[static_cast<size_t>(i)]);
    }
    out += ']';
}
}  // namespace

long FramesOfWait(double seconds) {
    // The scheduler resumes a routine in the first frame whose time is at or after its deadline,
    // allowing for the float rounding of the wait and kDueEarly.
    const double due = seconds - engine::FloatRounding(seconds) - kDueEarly;
    // A wait of 0.5 s comes to just under 30 frames and rounds up to 30; one of 0.51 s is about
    // 30.6 and takes 31. A wait of zero still costs one frame, because a routine that waits cannot
    // resume in the frame it is already in.
    return std::max(1L, static_cast<long>(std::ceil(due / kFrame)));
}

// Writes the keys by hand in a fixed order and without spaces, so equal rolls give equal bytes.
// The closing newline keeps one JSON object to a line.
void AppendTraceLine(std::string& out, const TraceRoll& r) {
    out += "{\"game\":";
    AppendInt(out, r.game);
    out += ",\"roll\":";
    AppendInt(out, r.roll);
    out += ",\"seat\":";
    AppendInt(out, r.seat);
    out += ",\"drawn\":";
    AppendInt(out, r.drawn);
    out += ",\"face\":";
    AppendInt(out, r.face);
    out += ",\"movable\":[";
    bool first = true;
    for (int k = 0; k < rules::kPiecesPerSeat; ++k) {
        // The set bits become piece numbers in rising order: a mask of 5 is written as [0,2].
        if (!((r.movable >> k) & 1)) continue;
        if (!first) out += ',';
        first = false;
        AppendInt(out, k);
    }
    out += ']';
    // The test is on r.piece, not on the value passed in. With no move, piece, from and to all
    // become null, whatever from and to still hold from an earlier roll.
    auto optional = [&](const char* key, int value) {
        out += key;
        if (r.piece < 0) {
            out += "null";
        } else {
            AppendInt(out, value);
        }
    };
    optional(",\"piece\":", r.piece);
    optional(",\"from\":", r.from);
    optional(",\"to\":", r.to);
    out += ",\"captured\":[";
    for (int i = 0; i < r.capturedCount; ++i) {
        if (i) out += ',';
        out += '[';
        AppendInt(out, r.captured[static_cast<size_t>(i)].first);
        out += ',';
        AppendInt(out, r.captured[static_cast<size_t>(i)].second);
        out += ']';
    }
    out += "],\"winners\":";
    AppendList(out, r.winners, r.winnerCount);
    out += ",\"next\":";
    if (r.next < 0) {
        out += "null";
    } else {
        AppendInt(out, r.next);
    }
    out += "}\n";
}

// The "end" key tells this line from the roll lines, which have none. Here rolls is a count, while
// "roll" in the other lines is an index from 0.
void AppendTraceClosing(std::string& out, int game, int rolls, const std::vector<int>& winners) {
    out += "{\"game\":";
    AppendInt(out, game);
    out += ",\"end\":true,\"rolls\":";
    AppendInt(out, rolls);
    out += ",\"winners\":";
    AppendList(out, winners, static_cast<int>(winners.size()));
    out += "}\n";
}

std::string TraceRulesHeader(const rules::Options& rules) {
    // Default options give an empty string, so a caller can write the result without testing the
    // rules first.
    if (rules == rules::Options{}) return {};
    const nlohmann::json j{{"rules", rules::RulesName(rules)}, {"options", rules::ToJson(rules)}};
    return j.dump() + "\n";
}

std::optional<rules::Board> LoadSimulationBoard(engine::IResources& resources, int seats, std::string& why) {
    std::vector<std::string> lines;
    std::optional<GamePositions> positions;
    {
        // The collector lives only inside this block: it gathers what the loader logs, and lines
        // is read after it has gone.
        engine::LogSink collect([&](std::string_view line) { lines.emplace_back(line); });
        positions = LoadGamePositions(&resources, seats);
    }
    if (!positions) {
        why.clear();
        // Several logged lines are joined with "; ". A loader that logged nothing gets the general
        // text below, so a failure always leaves why filled; on success why is not touched.
        for (const auto& line : lines) why += (why.empty() ? "" : "; ") + line;
        if (why.empty()) why = "the position data could not be read";
        return std::nullopt;
    }
    std::vector<std::vector<int>> paths;
    for (const PlayerPath& path : positions->paths) paths.push_back(path.movablePositionIndex);
    return rules::MakeBoard(paths);
}

// ---- On the rules core ----------------------------------------------------------------------

namespace {
// The turn cycle's waits in frames.
const long kRoll = FramesOfWait(waits::kRollDice), kStep = FramesOfWait(waits::kPieceMove),
           kRestore = FramesOfWait(waits::kScaleUpDown), kBack = FramesOfWait(waits::kPieceMoveBackward),
           kTurn = FramesOfWait(waits::kTurnChange), kOver = FramesOfWait(waits::kGameOver);
}  // namespace

// Everything that changes during the game is a local, shared by the lambdas through references, so
// nothing carries over from one game to the next. PlayOut calls draw, choose and onRoll; layout
// and on only mirror the picture of the board, and their one effect on the result is the kRestore
// wait added when the mover was shrunk.
SimGameResult CoreSimulation::PlayGame(std::uint64_t seed, int game, std::string* trace) const {
    SimGameResult result;
    engine::SeededRandom random(seed);
    auto draw = [&random](int lo, int hi) { return random.Uniform(lo, hi); };
    rules::State s = rules::NewGame(board_, seats_, rules_);
    rules::Layout layout;
    // The pieces on each cell as the board shows them, bit n for piece n (every piece starts at
    // home, but for the one on its start cell in a quick game, alone there).
    std::array<std::uint16_t, rules::kMaxCells> on{};
    // Piece k of seat s is bit s * 4 + k, so piece 1 of seat 2 is bit 9. onRoll computes the same
    // number from kPiecesPerSeat, and the two must agree. Pieces at home have a negative cell and
    // are left out.
    for (int seat = 0; seat < seats_; ++seat)
        for (int k = 0; k < rules::kPiecesPerSeat; ++k)
            if (s.Cell(seat, k) >= 0) on[static_cast<size_t>(s.Cell(seat, k))] |= static_cast<std::uint16_t>(1u << (seat * 4 + k));
    long frames = 0;
    // One record serves the whole game. Each roll sets piece and capturedCount again; from, to and
    // captured may hold old values, which the writer passes over when piece is -1 or the count is
    // 0.
    TraceRoll line;
    line.game = game;
    // Besides choosing, this changes layout, and onRoll relies on that: the cells grown here are
    // the ones it closes up again before the piece moves.
    auto choose = [&](const rules::State& st, int seat, int face, std::uint8_t movable) {
        // Seat 0 is a person's seat: its shrunk movable pieces grow back for the tap.
        if (seat == 0)
            for (int k = 0; k < rules::kPiecesPerSeat; ++k)
                if ((movable >> k) & 1) rules::HighlightPiece(layout, k, st.Cell(0, k));
        return rules::BotChoiceAmong(st, seat, face, movable);
    };
    int rolls = 0;
    auto onRoll = [&](const rules::RollRecord& r) {
        const int seat = r.seat;
        frames += kRoll;
        if (trace) {
            // The index is stored before the count goes up, so the first roll of a game is number
            // 0.
            line.roll = rolls, line.seat = seat, line.drawn = r.roll.drawn, line.face = r.roll.face;
            line.movable = r.movable, line.piece = r.piece, line.capturedCount = 0;
        }
        ++rolls;
        if (r.piece >= 0) {
            const int n = seat * rules::kPiecesPerSeat + r.piece;
            const auto bit = static_cast<std::uint16_t>(1u << n);
            const rules::MoveResult& move = r.move;
            // Leaving home takes one step whatever the face, and there is no cell left behind to
            // rearrange.
            if (move.leftHome) {
                on[static_cast<size_t>(move.toCell)] |= bit;
                frames += kStep;
                rules::ArrangeSizes(layout, on[static_cast<size_t>(move.toCell)]);
            } else {
                // The cells grown for highlighting close up again while the mover still stands on
                // its cell; a shrunk mover grows back before it walks.
                rules::DropListing(layout, move.fromCell);
                // Must run before the mover's bit leaves its cell below, since the sizes here
                // depend on how many pieces still stand together.
                rules::ForEachListed(layout, [&](int g) { rules::ArrangeSizes(layout, on[static_cast<size_t>(g)]); });
                if (rules::RestorePiece(layout, n)) frames += kRestore;
                on[static_cast<size_t>(move.fromCell)] &= static_cast<std::uint16_t>(~bit);
                on[static_cast<size_t>(move.toCell)] |= bit;
                rules::ArrangeSizes(layout, on[static_cast<size_t>(move.fromCell)]);
                // Each cell walked costs one full step wait: from index 10 to 16 adds 6 * kStep.
                frames += kStep * (move.to - move.from);
                if (move.safeCell) {
                    rules::ArrangeSizes(layout, on[static_cast<size_t>(move.toCell)]);
                } else {
                    // Only the mover's own pieces are arranged here, because the captured ones are
                    // still marked on the cell until the loop below clears them. For seat 2 the
                    // mask is 0x0F00.
                    const auto seatBits = static_cast<std::uint16_t>(0xFu << (seat * rules::kPiecesPerSeat));
                    rules::ArrangeSizes(layout, on[static_cast<size_t>(move.toCell)] & seatBits);
                    // However many pieces are captured, the walk back is charged once after this
                    // loop: a first captured piece at index 12 adds 13 * kBack.
                    for (int i = 0; i < move.capturedCount; ++i) {
                        const rules::Captured& c = move.captured[static_cast<size_t>(i)];
                        const int captured = c.seat * rules::kPiecesPerSeat + c.piece;
                        rules::RestorePiece(layout, captured);
                        on[static_cast<size_t>(move.toCell)] &= static_cast<std::uint16_t>(~(1u << captured));
                    }
                    // The captured pieces walk back side by side; the first to be home ends the turn.
                    if (move.capturedCount > 0) frames += kBack * (move.captured[0].from + 1);
                }
            }
            if (trace) {
                line.from = move.from, line.to = move.to, line.capturedCount = move.capturedCount;
                for (int i = 0; i < move.capturedCount; ++i)
                    line.captured[static_cast<size_t>(i)] = {move.captured[static_cast<size_t>(i)].seat,
                                                             move.captured[static_cast<size_t>(i)].piece};
            }
        }
        frames += r.next < 0 ? kOver : kTurn;
        line.next = r.next;
        if (trace) {
            line.winnerCount = s.winnerCount;
            for (int w = 0; w < s.winnerCount; ++w) line.winners[static_cast<size_t>(w)] = s.winners[static_cast<size_t>(w)];
            AppendTraceLine(*trace, line);
        }
    };
    rules::PlayOut(s, draw, choose, kMaxRollsPerGame, onRoll);
    const bool over = rules::IsGameOver(s);
    // False when PlayOut stopped at the roll limit instead of at the end of the game.
    result.finished = over;
    result.rolls = rolls;
    result.frames = frames;
    result.seconds = static_cast<double>(frames) * kFrame;
    // The core has no frame steps, so a roll counts as one step here; the scene route counts calls
    // of Step.
    result.steps = static_cast<std::uint64_t>(rolls);
    for (int w = 0; w < s.winnerCount; ++w) result.winners.push_back(s.winners[static_cast<size_t>(w)]);
    // In a finished game one seat is missing from the winners, and this finds it. In an unfinished
    // one several are missing and the highest of them stays.
    for (int seat = 0; seat < seats_; ++seat)
        if (!s.IsWinner(seat)) result.lastSeat = seat;
    if (trace) AppendTraceClosing(*trace, game, rolls, result.winners);
    return result;
}

// ---- Through the scene ----------------------------------------------------------------------

// Counts the rolls and, when tracing, writes the line of each roll once its next die is known.
class Simulation::Observer : public GameListener {
public:
    // Set by NewScene along with the listener, as the winners are read from here whenever a line
    // is written.
    const GameLogic* logic = nullptr;
    std::ostream* out = nullptr;
    int game = 0;
    int rolls = 0;

    void OnRoll(int seat, int drawn, int face) override {
        // Counted before the test for a trace, because PlayGame takes result.rolls from here even
        // when nothing is written.
        ++rolls;
        if (!out) return;
        // Starting from an empty record puts piece back to -1 and clears the movable bits and
        // captures, so a roll without a move is written with nulls.
        line_ = {};
        line_.game = game, line_.roll = rolls - 1, line_.seat = seat, line_.drawn = drawn, line_.face = face;
    }
    void OnMovable(int, const std::vector<int>& pieceIDs) override {
        if (!out) return;
        for (int k : pieceIDs) line_.movable |= static_cast<std::uint8_t>(1u << k);
    }
    void OnMoveStart(int, int pieceID, int fromIndex) override {
        if (!out) return;
        // The target starts out equal to the origin, and OnMoveEnd replaces it when the piece
        // arrives.
        line_.piece = pieceID, line_.from = fromIndex, line_.to = fromIndex;
    }
    void OnMoveEnd(int, int, int toIndex) override {
        if (out) line_.to = toIndex;
    }
    void OnCapture(int seat, int pieceID) override {
        // The count is the index of the next free entry as well, and goes up once the pair's place
        // is taken.
        if (out) line_.captured[static_cast<size_t>(line_.capturedCount++)] = {seat, pieceID};
    }
    void OnNextTurn(int seat) override { WriteLine(seat); }
    void OnGameOver() override { WriteLine(-1); }

    void WriteClosing() {
        if (!out) return;
        text_.clear();
        AppendTraceClosing(text_, game, rolls, logic->WinnerIndexList());
        *out << text_;
    }

private:
    void WriteLine(int next) {
        if (!out) return;
        const std::vector<int>& winners = logic->WinnerIndexList();
        line_.winnerCount = static_cast<int>(winners.size());
        for (size_t w = 0; w < winners.size() && w < line_.winners.size(); ++w) line_.winners[w] = winners[w];
        line_.next = next;
        text_.clear();
        AppendTraceLine(text_, line_);
        *out << text_;
    }

    TraceRoll line_;
    std::string text_;
};

// The observer is made in the initialiser list because NewScene, called in the body, registers it
// with the logic.
Simulation::Simulation(PlayerCount players, std::uint64_t seed, engine::IResources& resources)
    : players_(players), seed_(seed), resources_(resources), observer_(std::make_unique<Observer>()) {
    NewScene();
}

// Defined here and not in the header, since unique_ptr needs the complete Observer type to delete
// it.
Simulation::~Simulation() = default;

void Simulation::NewScene() {
    engine::Devices devices;
    devices.resources = &resources_;
    devices.random = &random_;
    devices.mainThread = &mainThread_;
    // The old scene goes before the new one is built, so two scenes never use the shared random
    // source and main-thread queue side by side.
    scene_.reset();
    scene_ = std::make_unique<engine::Scene>(devices, "Simulation");
    board_ = BuildBoard(*scene_);
    scene_->Begin();
    board_.gameLogic->AddListener(observer_.get());
    observer_->logic = board_.gameLogic;
    // Frames are counted from the time zero of this scene, so the count has to restart with it.
    frame_ = 0;
    gamesOnScene_ = 0;
}

// Moves the scene to the next frame on which something happens. With an event due at 0.5 s, the
// quotient truncates to 29, the loop raises it to 30 and the scene goes straight to frame 30. With
// nothing scheduled the event time is not finite, and one frame is taken.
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
    // The step is the distance to the target's place on the grid, not a multiple of kFrame added
    // to the clock, so rounding errors do not build up over a long game.
    scene_->Step(static_cast<double>(target) * kFrame - scene_->Time());
    frame_ = target;
}

// Makes at most one tap per call. An enabled die is tapped first; otherwise an enabled piece shows
// that a choice is awaited. The loop only detects that: the piece tapped is the one ChooseBotPiece
// names, which need not be the first enabled one.
void Simulation::PlaySeatZero() {
    if (dieCollider_->enabled && dieObject_->ActiveInHierarchy()) {
        dieCollider_->onTap();
        return;
    }
    for (engine::TapArea* collider : seatZeroColliders_) {
        if (!collider->enabled) continue;
        GameLogic& logic = *board_.gameLogic;
        const int chosen = logic.ChooseBotPiece(0, logic.CurrentDiceCount());
        seatZeroColliders_[chosen]->onTap();
        return;
    }
}

// games_ holds the number after the last game played, so this carries on from there, also after a
// call with an explicit number.
SimGameResult Simulation::PlayGame() { return PlayGame(games_); }

SimGameResult Simulation::PlayGame(int game) {
    // Tested before counting, so a scene serves 32 games and the next one gets a new scene.
    if (gamesOnScene_ == kGamesPerScene) NewScene();
    ++gamesOnScene_;
    games_ = game + 1;
    random_.Seed(engine::GameSeed(seed_, static_cast<std::uint64_t>(game)));
    SimGameResult result;
    GameLogic& logic = *board_.gameLogic;
    GameBoardSetup& setup = *board_.boardSetup;
    observer_->out = trace;
    observer_->game = game;
    observer_->rolls = 0;

    // Set before the board is set up, so that the setup already runs under this game's rules.
    logic.SetRules(rules);
    setup.SetupGameBoard(PlayerColor::Red, GameType::WithBot, players_, GameTheme::Bright);
    // This early return leaves finished false and calls neither the closing line nor atEnd.
    if (logic.GlobalPieces().empty()) return result;  // the position data could not be loaded
    GameDice& die = *board_.diceComponents[0];
    dieCollider_ = die.diceCollider;
    dieObject_ = &die.gameObject();
    // The list is built anew for each game, as the pieces come from this game's setup. Its order
    // is the piece numbering that ChooseBotPiece's result indexes.
    seatZeroColliders_.clear();
    for (auto* obj : setup.CurrentPlayerPieces()[0])
        seatZeroColliders_.push_back(obj->GetComponentInChildren<GamePiece>()->pieceCollider);

    const int seats = static_cast<int>(players_);
    const double start = scene_->Time();
    auto& scheduler = scene_->scheduler();
    while (result.steps < kMaxStepsPerGame) {
        PlaySeatZero();
        const bool over = static_cast<int>(logic.WinnerIndexList().size()) == seats - 1;
        // Checked after PlaySeatZero, because a tap may be what starts the next routine; the other
        // way round, a game waiting for seat 0 would look as if it had nothing left to do.
        if (!scheduler.AnyOwnedBy(&logic)) {
            result.finished = over;
            break;  // over, or nothing left that could move the game on
        }
        Step();
        ++result.steps;
        if (afterStep) afterStep();
    }
    result.seconds = scene_->Time() - start;
    // The time is a sum of floating-point steps, so the nearest whole number recovers the frame
    // count.
    result.frames = std::lround(result.seconds / kFrame);
    result.rolls = observer_->rolls;
    result.winners = logic.WinnerIndexList();
    for (int s = 0; s < seats; ++s) {
        bool won = false;
        for (int w : result.winners) won = won || w == s;
        if (!won) result.lastSeat = s;
    }
    // The closing line and atEnd come before the clearing below, since they need the winners and
    // the board as the game left them.
    observer_->WriteClosing();
    if (atEnd) atEnd();

    // Back to the menu, as Home does it.
    scene_->tweens().CancelAll(false);
    setup.ClearGameBoard();
    logic.ClearGameData();
    return result;
}

}  // namespace ludo::app
