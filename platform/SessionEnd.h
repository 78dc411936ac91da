#pragma once
// The end of the user's session (SIGTERM, SIGHUP, the session manager's request) closes the
// program's windows the way the user would, so that their closing work (saving) runs.
void WatchForSessionEnd();
bool SessionEnding();
void EndSession();
