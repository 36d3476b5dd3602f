// Interned names: one stored text per distinct name, shared by every copy.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/name.hpp"

namespace engine {
namespace {

TEST(Name, SameTextIsTheSameNameHoweverItIsWritten) {
    // The three names take different routes in: a literal, a std::string and a string_view, all
    // with the same characters.
    const std::string text = "art/dice_6.svg";
    const Name a = "art/dice_6.svg", b = text, c = std::string_view(text).substr(0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, c);
    EXPECT_EQ(&a.str(), &c.str());  // one stored text
    EXPECT_EQ(a.str(), text);
    // One character short, then one trailing space: the whole text has to match, not just a
    // prefix.
    EXPECT_FALSE(a == Name("art/dice_6.sv"));
    EXPECT_FALSE(a == Name("art/dice_6.svg "));
}

TEST(Name, DefaultIsTheEmptyName) {
    const Name none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none, Name(""));
    EXPECT_EQ(none, Name(std::string()));
    EXPECT_FALSE(none == Name("Default"));
}

TEST(Name, ThreadsMakingTheSameNamesAgree) {
    constexpr int kThreads = 8, kNames = 200;
    std::vector<std::vector<const std::string*>> seen(kThreads);
    std::vector<std::thread> threads;
    // Each thread appends only to its own list, and the outer vector has its full size beforehand,
    // so no lock is needed here. The Name is a temporary, so the kept pointers rely on the stored
    // text outliving it.
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < kNames; ++i) seen[t].push_back(&Name("layer" + std::to_string(i)).str());
        });
    }
    for (auto& th : threads) th.join();
    // Compares addresses, not characters: a text stored twice by racing threads would fail here.
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]);
    EXPECT_EQ(*seen[0][17], "layer17");
}

}  // namespace
}  // namespace engine
