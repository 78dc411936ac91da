#pragma once
// Locking asked for in the window menu, carried out by start-up once the diary window has closed
// and every file of the diary is written and closed.
#include <string>

struct LockRequest {
    bool pending = false;
    std::string password;

    // The one request of the program.
    static LockRequest& Current();
    // Whether the open diary may be locked from the program: a plain diary named with --dir (a
    // program file's own folder holds the program, which must stay runnable).
    static bool& Lockable();
};
