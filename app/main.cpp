#include "CWinApp.h"
#include "CommandLine.h"
#include "DiaryLocation.h"
#include "TextCodec.h"

#include <iostream>
#include <thread>

int main(int argc, char** argv) {
    // The diary's folder first: every other option, and Qt's, works on the diary it names.
    std::string error;
    const std::optional<std::string> dir = DiaryLocation::TakeOption(argc, argv, error);
    if (!error.empty()) {
        std::cerr << "hiyomicho: " << error << std::endl;
        return 2;
    }
    DiaryLocation::Choose(DiaryLocation::For(dir));
    // Before any platform is chosen: exporting needs no display.
    if (const std::optional<int> status = RunCommandLine(argc, argv)) {
        return *status;
    }
    // The code page's tables are built on a second core while Qt starts and connects to the
    // display, so that the first day file finds them ready; joined when main returns.
    std::jthread codecTables(&TextCodec::Prepare);
    return AfxWinMain(argc, argv);
}
