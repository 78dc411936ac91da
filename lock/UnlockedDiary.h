#pragma once
// The locked diary this program has open, for the parts that treat it apart: the folder watch
// also watches its cipher folder, where a sync tool's changes arrive unseen by the mount.
#include <optional>
#include <string>

struct UnlockedDiary {
    std::string cipherFolder;
    std::string mountPoint;

    // None while no locked diary is open.
    static const std::optional<UnlockedDiary>& Current();
    static void Set(std::optional<UnlockedDiary> diary);
};
