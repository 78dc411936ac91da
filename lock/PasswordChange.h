#pragma once
// A locked diary's new password, through the engine (gocryptfs -passwd): only the engine's config
// changes, so the diary may stay open meanwhile. Both passwords go through a pipe.
#include <string>

namespace PasswordChange {

enum class Outcome { Changed, WrongPassword, Failed };

Outcome Change(const std::string& cipherFolder, const std::string& oldPassword,
               const std::string& newPassword);

} // namespace PasswordChange
