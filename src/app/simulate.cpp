// ludo simulate: bot-played games at full speed on the rules core (or, with --scene, through the
// real scene), on several threads, with results per seat and the speed reached.
#include <algorithm>
#include <bit>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/bot_tables.hpp"
#include "app/chunked_games.hpp"
#include "app/commands.hpp"
#include "app/flags.hpp"
#include "app/simulation.hpp"
#include "board_data/positions.hpp"
#include "engine/devices.hpp"
#include "engine/log.hpp"
#include "engine/safe_file.hpp"
#include "rules/batch.hpp"
#include "rules/house_rules.hpp"

namespace ludo::app {

namespace {

// Turns the command's flags into one run of numbered games and prints how often each seat took
// each place. RunSimulate parses the flags, loads the position files, then either hands over to
// the bot tables or picks one of three GamePlayer kinds: the scene, the vector batch or the scalar
// core. PlayInChunks gets a factory for these players and a callback that merges a chunk's Totals
// and writes its trace lines. The trace file is committed last, after the check that no game was
// left unfinished.
constexpr const char* kUsage =
    "simulate [--games N] [--players 2|3|4] [--seed S] [--jobs N] [--trace FILE] [--scene] [--scalar] "
    "[--form scalar|avx2|avx512] [--game-seconds] [--bots LEVEL,...] [--dice-report] [--rules NAME|key=value,...]";

// "hard,normal,normal,normal": two to four levels, one per seat.
std::optional<std::vector<BotLevel>> ParseBots(const std::string& text) {
    std::vector<BotLevel> levels;
    size_t start = 0;
    // The test is <= so that the text after a trailing comma is still looked at: "hard," has size
    // 5, the second pass starts at 5 and hands ParseBotLevel an empty name. Without a further
    // comma, find gives npos, min turns it into the text's size, and start ends one past it, which
    // stops the loop.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const auto level = ParseBotLevel(std::string_view(text).substr(start, comma - start));
        if (!level) return std::nullopt;
        levels.push_back(*level);
        start = comma + 1;
    }
    if (levels.size() < 2 || levels.size() > 4) return std::nullopt;
    return levels;
}

// The position data, read once from the game's folder.
bool LoadResources(engine::MemoryResources& memory) {
    engine::FolderResources folder(engine::FolderResources::FindRoot("/proc/self/exe"));
    std::vector<std::string> names{kMovableBoardPositions};
    // The files of all four corners are read whatever the number of players, so nine names in all:
    // the shared one plus a home and a path for each corner.
    for (int corner = 1; corner <= 4; ++corner) {
        names.push_back(HomeResourceName(corner));
        names.push_back(PathResourceName(corner));
    }
    for (const auto& name : names) {
        auto text = folder.Text(kPositionsFolder + name);
        if (!text) {
            std::fprintf(stderr, "ludo simulate: position resource \"%s%s\" not found under %s\n", kPositionsFolder,
                         name.c_str(), folder.Root().c_str());
            return false;
        }
        // The key is the folder plus the name, the same text the folder was asked for, so that
        // later readers of the memory copy can use the usual resource names.
        memory.texts[kPositionsFolder + name] = *text;
    }
    return true;
}

// What a run of games adds up to; adding is the same in any order.
struct Totals {
    std::array<std::array<long long, 4>, 4> places{};  // [seat][place]; the last place is the seat left over
    long long rolls = 0;
    long long frames = 0;
    long long failedGame = -1;  // the first game that did not finish

    // A game of the batch form; games end in any order there, so the first unfinished is the lowest.
    void Add(const rules::batch::GameEnd& e, int seats) {
        // An unfinished game adds neither places nor rolls; it is only remembered by its number.
        if (!e.finished) {
            if (failedGame < 0 || e.game < failedGame) failedGame = e.game;
            return;
        }
        // The index in winners is the place. With 3 seats, winners 2 then 0 and last seat 1 raise
        // places[2][0], places[0][1] and, on the next line, places[1][2].
        for (int p = 0; p < e.winnerCount; ++p) ++places[static_cast<size_t>(e.winners[static_cast<size_t>(p)])][static_cast<size_t>(p)];
        ++places[static_cast<size_t>(e.lastSeat)][static_cast<size_t>(seats - 1)];
        rolls += e.rolls;
    }
    void Add(const SimGameResult& r, int seats, long long game) {
        if (!r.finished) {
            // PlayChunk adds games in rising order here, so the first failure met is the lowest of
            // its chunk and needs no comparison.
            if (failedGame < 0) failedGame = game;
            return;
        }
        for (size_t p = 0; p < r.winners.size(); ++p) ++places[static_cast<size_t>(r.winners[p])][p];
        ++places[static_cast<size_t>(r.lastSeat)][static_cast<size_t>(seats - 1)];
        rolls += r.rolls;
        frames += r.frames;
    }
    void Merge(const Totals& o) {
        for (size_t s = 0; s < 4; ++s)
            for (size_t p = 0; p < 4; ++p) places[s][p] += o.places[s][p];
        rolls += o.rolls;
        frames += o.frames;
        // A failure already held wins over the incoming one, so chunks merged in game order leave
        // the lowest failed game.
        if (failedGame < 0) failedGame = o.failedGame;
    }
};

// Plays games one after another on one thread; each worker thread has its own.
class GamePlayer {
public:
    virtual ~GamePlayer() = default;
    // Games `first` to `last - 1`, their trace lines in game order.
    virtual void PlayChunk(long long first, long long last, Totals& totals, std::string* trace, int seats) {
        // An unfinished game does not end the chunk; the games after it are still played and
        // counted.
        for (long long g = first; g < last; ++g) totals.Add(Play(g, trace), seats, g);
    }
    virtual SimGameResult Play(long long game, std::string* trace) = 0;
};

class CorePlayer : public GamePlayer {
public:
    CorePlayer(const rules::Board& board, int seats, std::uint64_t seed, const rules::Options& rules)
        : sim_(board, seats, rules), seed_(seed) {}
    SimGameResult Play(long long game, std::string* trace) override {
        // The seed depends only on the run's seed and the game's number, so it is the same
        // whichever thread or chunk the game falls to.
        return sim_.PlayGame(engine::GameSeed(seed_, static_cast<std::uint64_t>(game)), static_cast<int>(game), trace);
    }

private:
    CoreSimulation sim_;
    std::uint64_t seed_;
};

// Many games at once in vector lanes (rules/batch.hpp); the same games as CorePlayer, without the
// game seconds.
class BatchPlayer : public GamePlayer, private rules::batch::Sink {
public:
    BatchPlayer(rules::batch::Form form, const rules::Board& board, int seats, std::uint64_t seed)
        : form_(form), board_(board), seats_(seats), seed_(seed) {}
    void PlayChunk(long long first, long long last, Totals& totals, std::string* trace, int) override {
        // PlayGames reports back through Seed, Roll and End, which carry no chunk of their own.
        // totals_, first_, games_ and tracing_ must therefore be set before the call.
        totals_ = &totals;
        first_ = first;
        if (trace) {
            // assign also empties the strings of the chunk before, whose lines would otherwise be
            // written a second time.
            games_.assign(static_cast<size_t>(last - first), std::string());
            // Each game's lines are kept until the chunk is done, then written in game order.
            for (auto& lines : games_) lines.reserve(16 * 1024);
        }
        tracing_ = trace != nullptr;
        rules::batch::PlayGames(form_, board_, seats_, first, last, *this, tracing_, kMaxRolls);
        if (trace)
            for (const std::string& lines : games_) *trace += lines;
    }
    // Only fills in the pure virtual: PlayChunk is overridden above and does not go through Play.
    SimGameResult Play(long long, std::string*) override { return {}; }

private:
    static constexpr int kMaxRolls = 1'000'000;  // as CoreSimulation stops a stuck game
    // Starts a lane from the same GameSeed that CorePlayer uses for this game number; the two must
    // stay alike for both forms to play the same games.
    rules::batch::GeneratorState Seed(long long game) override {
        const engine::SeededRandom random(engine::GameSeed(seed_, static_cast<std::uint64_t>(game)));
        rules::batch::GeneratorState words;
        random.Words(words.data());
        return words;
    }
    void Roll(const rules::batch::RollLine& r) override {
        TraceRoll line;
        line.game = static_cast<int>(r.game), line.roll = r.roll, line.seat = r.seat, line.drawn = r.drawn;
        line.face = r.face, line.movable = r.movable, line.piece = r.piece, line.from = r.from, line.to = r.to;
        // Each set bit is one captured piece, numbered seat by seat, and c & (c - 1) clears the
        // lowest one. For 0x24 the loop visits bits 2 and 5: 0x24 & 0x23 leaves 0x20, then 0x20 &
        // 0x1F leaves 0. Dividing the bit number by the pieces per seat gives the seat, and the
        // remainder gives the piece.
        for (std::uint16_t c = r.captured; c; c &= static_cast<std::uint16_t>(c - 1)) {
            const int n = std::countr_zero(c);
            line.captured[static_cast<size_t>(line.capturedCount++)] = {n / rules::kPiecesPerSeat, n % rules::kPiecesPerSeat};
        }
        line.winnerCount = r.winnerCount;
        for (int w = 0; w < r.winnerCount; ++w) line.winners[static_cast<size_t>(w)] = r.winners[static_cast<size_t>(w)];
        line.next = r.next;
        // Rolls of different games arrive mixed, so each line goes to its own game's buffer. The
        // buffers are sized only in a traced chunk, so this must not be called in an untraced one.
        AppendTraceLine(games_[static_cast<size_t>(r.game - first_)], line);
    }
    void End(const rules::batch::GameEnd& e) override {
        totals_->Add(e, seats_);
        if (!tracing_) return;
        // Only the first winnerCount entries of the array are filled in for this game, so only
        // those are copied.
        std::vector<int> winners(e.winners.begin(), e.winners.begin() + e.winnerCount);
        AppendTraceClosing(games_[static_cast<size_t>(e.game - first_)], static_cast<int>(e.game), e.rolls, winners);
    }

    rules::batch::Form form_;
    rules::Board board_;
    int seats_;
    std::uint64_t seed_;
    // Points at the caller's totals for the length of one PlayChunk; it is set anew for each chunk
    // and must not be used between them.
    Totals* totals_ = nullptr;
    long long first_ = 0;
    bool tracing_ = false;
    std::vector<std::string> games_;
};

class ScenePlayer : public GamePlayer {
public:
    ScenePlayer(int seats, std::uint64_t seed, engine::IResources& resources, const rules::Options& rules)
        : sim_(static_cast<PlayerCount>(seats), seed, resources) {
        sim_.rules = rules;
    }
    SimGameResult Play(long long game, std::string* trace) override {
        // The stream is reused from game to game; without emptying it, the text of earlier games
        // would be appended to the trace again.
        out_.str({});
        sim_.trace = trace ? &out_ : nullptr;
        SimGameResult r = sim_.PlayGame(static_cast<int>(game));
        if (trace) *trace += out_.str();
        return r;
    }

private:
    Simulation sim_;
    std::ostringstream out_;
};

int RunSimulate(const std::vector<std::string>& args) {
    std::uint64_t games = 1000, players = 4, seed = 1;
    // hardware_concurrency may return 0 when the count is unknown, and max turns that into one
    // job.
    std::uint64_t jobs = std::max(1u, std::thread::hardware_concurrency());
    std::string tracePath;
    bool scene = false, scalar = false, gameSeconds = false;
    std::optional<rules::batch::Form> form;
    // Mixed bot levels and the dice report are played on the rules core alone.
    std::optional<std::vector<BotLevel>> bots;
    bool diceReport = false;
    rules::Options houseRules;
    Flags flags;
    // Registers a whole-number flag. The inner function runs later, inside flags.Parse, so out
    // must refer to a variable that still lives then, as the locals of RunSimulate do. An empty
    // text returned by a flag's function means the value was accepted.
    auto whole = [&flags](const char* name, std::uint64_t& out, std::uint64_t lo, std::uint64_t hi) {
        flags.Value(name, [name, &out, lo, hi](const std::string& v) {
            std::string error;
            if (const auto n = ParseWholeNumber(name, v, lo, hi, error)) out = *n;
            return error;
        });
    };
    whole("--games", games, 1, 100'000'000);
    whole("--players", players, 2, 4);
    whole("--seed", seed, 0, UINT64_MAX);
    whole("--jobs", jobs, 1, 1024);
    flags.Value("--bots", [&bots](const std::string& v) {
        if (v.empty()) return std::string("--bots needs a value, not an empty text");
        if (!(bots = ParseBots(v)))
            return "--bots " + QuotedValue(v) + " is not two to four of easy, normal and hard, joined by commas";
        return std::string();
    });
    flags.Value("--trace", [&tracePath](const std::string& v) {
        if (v.empty()) return std::string("--trace needs a value, not an empty text");
        tracePath = v;
        return std::string();
    });
    flags.Value("--rules", [&houseRules](const std::string& v) {
        std::string why;
        const std::optional<rules::Options> o = rules::ParseRules(v, why);
        if (!o) return "--rules: " + why;
        houseRules = *o;
        return std::string();
    });
    flags.Switch("--dice-report", diceReport);
    flags.Switch("--scene", scene);
    flags.Switch("--scalar", scalar);
    flags.Switch("--game-seconds", gameSeconds);
    flags.Value("--form", [&form](const std::string& v) {
        rules::batch::Form f;
        if (!rules::batch::ParseForm(v.c_str(), f)) return "--form " + QuotedValue(v) + " is not scalar, avx2 or avx512";
        // A known form can still be unusable on this machine, so it is refused here, before any
        // game is started with it.
        if (!rules::batch::FormAvailable(f))
            return "--form " + QuotedValue(v) + ": this processor (or this build) has no " + rules::batch::FormName(f);
        form = f;
        return std::string();
    });
    if (!flags.Parse(args)) {
        std::fprintf(stderr, "ludo simulate: %s\nusage: ludo %s\n", flags.Error().c_str(), kUsage);
        // Exit code 2 stands for a mistake in the arguments, 1 for a run that failed.
        return 2;
    }
    const bool traced = flags.Seen("--trace"), playersGiven = flags.Seen("--players");
    const int seats = static_cast<int>(players);
    const bool classic = houseRules == rules::Options{};

    engine::MemoryResources resources;
    if (!LoadResources(resources)) return 1;
    if (bots || diceReport) {
        BotTableOptions o;
        o.games = static_cast<long long>(games);
        o.seed = seed;
        // Without --players the list of levels sets the table: "--bots hard,normal" plays 2 seats,
        // not the default 4. With --players 3 as well, the next check refuses the two levels.
        o.players = bots && !playersGiven ? static_cast<int>(bots->size()) : static_cast<int>(players);
        if (bots && static_cast<int>(bots->size()) != o.players) {
            std::fprintf(stderr, "ludo simulate: --bots names %zu levels for %d players\n", bots->size(), o.players);
            return 2;
        }
        for (size_t s = 0; bots && s < bots->size(); ++s) o.bots[s] = (*bots)[s];
        o.diceReport = diceReport;
        o.rules = houseRules;
        o.jobs = static_cast<int>(jobs);
        return RunBotTables(o, resources);
    }
    std::string why;
    const std::optional<rules::Board> board = LoadSimulationBoard(resources, seats, why);
    if (!board) {
        std::fprintf(stderr, "ludo simulate: %s\n", why.c_str());
        return 1;
    }
    std::optional<engine::SafeFileWriter> trace;
    if (traced) {
        trace.emplace(tracePath);
        if (!trace->Ok()) {
            std::fprintf(stderr, "ludo simulate: %s\n", trace->Error().c_str());
            return 1;
        }
    }

    // The rules engine's developer lines ("PASS THE TURN", ...) would drown the results.
    engine::LogSink quiet([](std::string_view) {});
    // No more threads than games: 3 games with 8 jobs run on 3 threads, and the report shows 3.
    const int threads = static_cast<int>(std::min<std::uint64_t>(jobs, games));
    // Chunks small enough to spread the games over the threads and, with a trace, to keep the
    // lines waiting to be written few.
    // The batch form plays the games of a chunk side by side, so its chunks are larger: a lane left
    // without a game waits for the chunk's longest game.
    // The game seconds are counted on the scalar form (and the scene); the batch form leaves them out.
    // The vector lanes play the classic rules only: house rules are played on the core, one game
    // at a time.
    if (!classic && form && *form != rules::batch::Form::Scalar)
        std::fprintf(stderr, "ludo simulate: the %s batch plays the classic rules only; --rules %s plays scalar\n",
                     rules::batch::FormName(*form), rules::RulesName(houseRules).c_str());
    const rules::batch::Form playForm = scene || scalar || gameSeconds || !classic
                                            ? rules::batch::Form::Scalar
                                            : form.value_or(rules::batch::BestForm());
    const bool batch = playForm != rules::batch::Form::Scalar;
    const long long most = batch ? 4096 : 256;
    // Aims at about eight chunks per thread: 1000 games on 8 threads give 1000 / 64 = 15 games
    // each. The lower bound of 1 matters for short runs, where the division gives 0, and the upper
    // bound takes over in long ones.
    const long long perChunk =
        traced ? 8 : std::clamp<long long>(static_cast<long long>(games) / (8LL * threads), 1, most);
    Totals totals;
    // Only house rules put a header in the trace; a classic trace starts directly with its games.
    bool written = !trace || classic || trace->Write(TraceRulesHeader(houseRules));
    const auto wallStart = std::chrono::steady_clock::now();
    auto makePlayer = [&] {
        std::unique_ptr<GamePlayer> player;
        if (scene) {
            player = std::make_unique<ScenePlayer>(seats, seed, resources, houseRules);
        } else if (batch) {
            player = std::make_unique<BatchPlayer>(playForm, *board, seats, seed);
        } else {
            player = std::make_unique<CorePlayer>(*board, seats, seed, houseRules);
        }
        // The function owns its player through a unique_ptr, so it can be moved but not copied.
        return [player = std::move(player), seats](long long first, long long last, Totals& totals, std::string* lines) {
            player->PlayChunk(first, last, totals, lines, seats);
        };
    };
    PlayInChunks<Totals>(static_cast<long long>(games), threads, perChunk, traced, makePlayer,
                         [&](const Totals& chunk, const std::string& lines) {
                             totals.Merge(chunk);
                             if (trace && !trace->Write(lines)) written = false;
                             // Turns false once a write has failed or a game did not finish.
                             return written && totals.failedGame < 0;
                         });
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (totals.failedGame >= 0) {
        std::fprintf(stderr, "ludo simulate: game %lld did not finish\n", totals.failedGame);
        return 1;
    }
    // Reached only when every merged game finished, so a run with a stuck game returns above
    // without committing its trace.
    if (trace && (!written || !trace->Commit())) {
        std::fprintf(stderr, "ludo simulate: the trace is incomplete: %s\n", trace->Error().c_str());
        return 1;
    }

    // Three names are enough: at most 4 seats leave 3 places before the column "last".
    static const char* kPlaceNames[] = {"first", "second", "third"};
    // The c_str() pointers belong to temporary strings that live until the end of this whole call,
    // so they cannot be moved into variables without keeping the strings too.
    std::printf("ludo simulate: %llu games, %d players, seed %llu, %d jobs, %s%s\n",
                static_cast<unsigned long long>(games), seats, static_cast<unsigned long long>(seed), threads,
                scene ? "through the scene"
                : batch ? (std::string(rules::batch::FormName(playForm)) + " batch").c_str()
                        : "scalar",
                classic ? "" : (", rules " + rules::RulesName(houseRules)).c_str());
    std::printf("seat");
    for (int p = 0; p < seats - 1; ++p) std::printf("  %8s", kPlaceNames[p]);
    std::printf("  %8s\n", "last");
    for (int s = 0; s < seats; ++s) {
        std::printf("%4d", s);
        for (int p = 0; p < seats; ++p) std::printf("  %8lld", totals.places[static_cast<size_t>(s)][static_cast<size_t>(p)]);
        std::printf("\n");
    }
    const double n = static_cast<double>(games);
    // The range of --games starts at 1, so n is never zero.
    std::printf("mean rolls per game: %.1f\n", static_cast<double>(totals.rolls) / n);
    if (batch) {
        std::printf("mean game length: not counted by the batch form (--game-seconds counts it)\n");
    } else {
        // The scene and the scalar core count frames at 60 to the game second: 36,000 frames in
        // one game print as 600.0.
        std::printf("mean game length: %.1f game seconds\n", static_cast<double>(totals.frames) / 60.0 / n);
    }
    std::printf("games per second: %.0f (%.3f s wall)\n", n / wall, wall);
    return 0;
}

CommandRegistration registration{{"simulate", kUsage, RunSimulate}};

}  // namespace

}  // namespace ludo::app
