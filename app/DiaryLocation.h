#pragma once
// Which folder is the diary. `--dir DIR` names it (the installed launcher passes ~/hiyomicho), and
// its settings file is then the machine's own; without it the program file's own folder is the
// diary, settings file included, as it always was. Chosen once in main(), before Qt or any other
// option sees the arguments.
#include <optional>
#include <string>

struct DiaryLocation {
    std::string folder;       // absolute, no final separator
    std::string settingsFile; // full path
    bool named = false;       // given with --dir

    // Removes `--dir DIR` or `--dir=DIR` from argv; the value, or none when it was not given.
    // `error` is set (and none returned) when the option has no value or is given twice.
    static std::optional<std::string> TakeOption(int& argc, char** argv, std::string& error);

    // The location for `dir` (the option's value, relative to the working directory) or, without
    // one, for the program file's folder. Nothing is made or read.
    static DiaryLocation For(const std::optional<std::string>& dir);

    // Makes a named diary folder when missing (mode 0700: a diary is its owner's alone) and its
    // settings file's folder. False, with `error` saying why, when the folder cannot be made or
    // is not a folder.
    bool Prepare(std::string& error) const;

    // The one chosen in main(); before that, the program file's folder.
    static const DiaryLocation& Current();
    static void Choose(DiaryLocation location);
};
