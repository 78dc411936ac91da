#pragma once
// Starting the engine's programs (gocryptfs, fusermount3) without a shell.
#include <chrono>
#include <string>
#include <vector>

// The status when the program could not be started.
constexpr int kEngineNotFound = 127;

// Runs `argv` (found on PATH) with `input` on its standard input through a pipe and standard error
// on /dev/null; standard output into `output` when given (for programs that end by themselves),
// else /dev/null. None of the caller's other descriptors reach it. Its exit status; -1 when it did
// not end within `limit` (it is then killed) or ended by a signal.
int RunEngine(const std::vector<std::string>& argv, const std::string& input, std::chrono::seconds limit,
              std::string* output = nullptr);
