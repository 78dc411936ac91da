/*
 * Changes a gocryptfs cipher folder's password by sending the old and new passwords, one per line,
 * to the engine, then maps its exit status to an Outcome.
 */
#include "PasswordChange.h"

#include "EngineRun.h"

#include <algorithm>

namespace PasswordChange {

Outcome Change(const std::string& cipherFolder, const std::string& oldPassword,
               const std::string& newPassword) {
    using namespace std::chrono_literals;
    const std::string bad("\n\0", 2);
    // A newline or NUL inside either password would break the one-password-per-line input built
    // below.
    if (newPassword.empty() || newPassword.find_first_of(bad) != std::string::npos ||
        oldPassword.find_first_of(bad) != std::string::npos) {
        return Outcome::Failed;
    }
    std::string input = oldPassword + "\n" + newPassword + "\n";
    const int status = RunEngine({"gocryptfs", "-passwd", "-nosyslog", "--", cipherFolder}, input, 120s);
    // The password buffer is zeroed once the engine has run.
    std::fill(input.begin(), input.end(), '\0');
    if (status == 0) {
        return Outcome::Changed;
    }
    return status == 12 ? Outcome::WrongPassword : Outcome::Failed;
}

} // namespace PasswordChange
