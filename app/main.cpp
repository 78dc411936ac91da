#include "CWinApp.h"
#include "CommandLine.h"

int main(int argc, char** argv) {
    // Before any platform is chosen: exporting needs no display.
    if (const std::optional<int> status = RunCommandLine(argc, argv)) {
        return *status;
    }
    return AfxWinMain(argc, argv);
}
