#pragma once
// The thread pool that plays a run of many games: games are handed out in chunks of consecutive
// numbers and the chunks' results are taken in game order, so that totals and traces are the same
// for any number of threads.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ludo::app {

// Plays `games` games on `jobs` threads in chunks of `perChunk` consecutive games, and hands the
// chunks to `take(result, traceLines)` in game order; a `take` that returns false stops the run.
// Each thread makes its own player with `makePlayer()` and plays chunk after chunk with
// `player(first, last, result, trace)` (games `first` to `last - 1`, adding to a fresh `Result`;
// `trace` is null unless `tracing`). At most a few chunks per thread wait to be taken, so memory
// stays flat however many games are played.
template <class Result, class MakePlayer, class Take>
void PlayInChunks(long long games, int jobs, long long perChunk, bool tracing, MakePlayer&& makePlayer, Take&& take) {
    const long long chunks = (games + perChunk - 1) / perChunk;
    const long long window = 2LL * jobs;
    struct Chunk {
        long long index = -1;
        Result result;
        std::string trace;
    };
    std::vector<Chunk> ring(static_cast<size_t>(window));
    std::mutex mutex;
    std::condition_variable changed;
    long long next = 0, taken = 0;
    bool stop = false;

    auto work = [&] {
        auto player = makePlayer();
        std::string trace;
        for (;;) {
            long long c;
            {
                std::unique_lock lock(mutex);
                if (stop || next >= chunks) return;
                c = next++;
                changed.wait(lock, [&] { return stop || c < taken + window; });
                if (stop) return;
            }
            Result result{};
            trace.clear();
            const long long first = c * perChunk, last = std::min(games, first + perChunk);
            player(first, last, result, tracing ? &trace : nullptr);
            std::lock_guard lock(mutex);
            Chunk& slot = ring[static_cast<size_t>(c % window)];
            slot.index = c;
            slot.result = std::move(result);
            slot.trace.swap(trace);
            changed.notify_all();
        }
    };
    // The calling thread only takes the chunks, in order.
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j) threads.emplace_back(work);
    for (long long c = 0; c < chunks; ++c) {
        Chunk chunk;
        {
            std::unique_lock lock(mutex);
            Chunk& slot = ring[static_cast<size_t>(c % window)];
            changed.wait(lock, [&] { return slot.index == c; });
            chunk.result = std::move(slot.result);
            chunk.trace.swap(slot.trace);
            slot.index = -1;
            taken = c + 1;
            changed.notify_all();
        }
        if (!take(static_cast<const Result&>(chunk.result), static_cast<const std::string&>(chunk.trace))) {
            std::lock_guard lock(mutex);
            stop = true;
            changed.notify_all();
            break;
        }
    }
    for (auto& t : threads) t.join();
}

}  // namespace ludo::app
