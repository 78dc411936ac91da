/*
 * Decides which folder holds the diary and where its settings file lives. TakeOption strips --dir
 * from argv, For turns the value into an absolute location without touching the disk, Prepare
 * makes and checks a named folder, and Choose stores the result that Current hands out. Current
 * falls back to the program file's folder when nothing was chosen.
 */
#include "DiaryLocation.h"

#include "CWinApp.h"
#include "MachineSettings.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace {

std::optional<DiaryLocation>& Chosen() {
    // A function-local static is built on first use, not during static initialisation.
    static std::optional<DiaryLocation> chosen;
    return chosen;
}

} // namespace

std::optional<std::string> DiaryLocation::TakeOption(int& argc, char** argv, std::string& error) {
    std::optional<std::string> dir;
    // kept is the next slot to write: argv[0] stays in place, and every other argument is moved
    // forward in order.
    int kept = std::min(argc, 1);
    for (int i = kept; i < argc; ++i) {
        const std::string arg = argv[i];
        std::optional<std::string> value;
        if (arg == "--dir") {
            if (i + 1 >= argc) {
                error = "値がありません: --dir";
                return std::nullopt;
            }
            value = argv[++i];
        } else if (arg.rfind("--dir=", 0) == 0) {
            value = arg.substr(6);
        } else {
            argv[kept++] = argv[i];
            continue;
        }
        if (dir) {
            error = "オプションが二度指定されています: --dir";
            return std::nullopt;
        }
        if (value->empty()) {
            error = "値が空です: --dir";
            return std::nullopt;
        }
        dir = std::move(value);
    }
    if (kept < argc) {
        // The shortened argv stays null-terminated, like the original.
        argv[kept] = nullptr;
    }
    argc = kept;
    return dir;
}

DiaryLocation DiaryLocation::For(const std::optional<std::string>& dir) {
    DiaryLocation location;
    if (dir) {
        std::error_code ec;
        // A relative value is taken against the working directory. lexically_normal folds . and ..
        // but keeps a trailing separator, which the loop then removes: "diary/" becomes the
        // working directory plus "/diary".
        std::filesystem::path folder = std::filesystem::absolute(*dir, ec).lexically_normal();
        std::string text = folder.string();
        while (text.size() > 1 && text.back() == '/') {
            text.pop_back();
        }
        location.folder = text;
        location.named = true;
        location.settingsFile = MachineSettings::Path();
        if (location.settingsFile.empty()) {
            // No home and no configuration folder: the diary's own, as without --dir.
            location.settingsFile = location.folder + "/hiyomicho.ini";
        }
    } else {
        const std::string program = CWinApp::ProgramPath();
        // Everything before the last '/' of the program path: /opt/h/hiyomicho gives /opt/h.
        location.folder = program.substr(0, program.find_last_of('/'));
        location.settingsFile = location.folder + "/hiyomicho.ini";
    }
    return location;
}

bool DiaryLocation::Prepare(std::string& error) const {
    if (!named) {
        return true;
    }
    struct stat st {};
    // EEXIST is accepted because the folder may already exist; the stat below then checks that it
    // is a folder and not a file of that name.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "日記のフォルダーを作れません (" + std::string(std::strerror(errno)) + "): " + folder;
        return false;
    }
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "日記のフォルダーではありません: " + folder;
        return false;
    }
    // Only a settings file outside the diary folder needs its own folder prepared.
    if (settingsFile != folder + "/hiyomicho.ini") {
        MachineSettings::Prepare(settingsFile, folder);
    }
    return true;
}

const DiaryLocation& DiaryLocation::Current() {
    if (!Chosen()) {
        Chosen() = For(std::nullopt);
    }
    return *Chosen();
}

void DiaryLocation::Choose(DiaryLocation location) {
    Chosen() = std::move(location);
}
