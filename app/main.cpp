#include "CWinApp.h"
#include "CommandLine.h"
#include "TextCodec.h"

#include <thread>

int main(int argc, char** argv) {
    // Before any platform is chosen: exporting needs no display.
    if (const std::optional<int> status = RunCommandLine(argc, argv)) {
        return *status;
    }
    // The code page's tables are built on a second core while Qt starts and connects to the
    // display, so that the first day file finds them ready; joined when main returns.
    std::jthread codecTables(&TextCodec::Prepare);
    return AfxWinMain(argc, argv);
}
