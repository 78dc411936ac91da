#pragma once
// The unlock step of a locked diary for the command line (--export): the password is read from the
// terminal without echo, or as one line from standard input when that is not a terminal, and the
// diary is mounted at its private place until the returned object goes.
#include "GocryptfsMount.h"

#include <memory>
#include <string>

// The mounted diary, or null with `error` (one Japanese line) when it could not be opened.
std::unique_ptr<GocryptfsMount> UnlockOnTerminal(const std::string& cipherFolder, std::string& error);
