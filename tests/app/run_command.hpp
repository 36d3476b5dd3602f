#pragma once
// Runs a named command of the program in this process and keeps what it printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.hpp"

namespace ludo::test {

struct CommandRun {
    int status;
    std::string out, err;
};

inline CommandRun RunCommand(const std::string& name, const std::vector<std::string>& args) {
    const app::Command* command = app::FindCommand(name);
    EXPECT_NE(command, nullptr) << name;
    if (!command) return {-1, {}, "no command " + name};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = command->run(args);
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    return {status, std::move(out), std::move(err)};
}

}  // namespace ludo::test
