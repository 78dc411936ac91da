#pragma once
// Copies of a day's text that sit beside its day file: the ones this program keeps and the ones sync
// tools make when two machines changed the same day. They belong to their day but are never a day
// file: the program writes each once and never changes or removes it.
//
//   110905.outside-20261213-041500         text another program put in the day file, kept by a save
//                                          or a removal that would otherwise have lost it
//   110905.kept-<id>                       a recovered text the person chose not to restore
//   110905.sync-conflict-20261213-041500-ABCDEFG.txt    Syncthing
//   110905 (conflicted copy 2026-12-13 041500).txt      Nextcloud
//   110905 (Taro's conflicted copy 2026-12-13).txt      Dropbox
// The program's own names do not end in ".txt", so the count of day files never takes them in.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace DayCopy {

// The name for outside text of `dayKey` kept at local time `when`; `attempt` above zero adds
// "-<attempt + 1>" for when that name is taken.
std::string OutsideName(const std::string& dayKey, std::time_t when, int attempt = 0);

// The day key number (yymmdd) of a copy of any of the kinds above; none for a day file itself and
// for every other name.
std::optional<int> DayOfCopy(std::string_view name);

} // namespace DayCopy
