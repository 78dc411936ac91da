#pragma once
// At start, before the diary window shows: the texts that ended programs left unsaved in their
// recovery files are offered back, newest first, one box each. いいえ keeps the text under its kept
// name; a recovery file that cannot be read is reported and left as it is.
#include "RecoveryFile.h"

#include <QDate>

#include <optional>
#include <string>

struct RecoveredText {
    LeftRecovery left;     // its owner's lock held until the diary window has taken the file
    std::string directory; // where the file is: the recovery place, or the diary folder
    QDate day;
    std::string bytes;
};

// The text chosen to be restored, if any, from the recovery place of `diaryFolder` and from the
// folder itself (where earlier versions kept them); the offer ends at the first はい, and the files
// not yet offered stay for the next start. Declined texts are kept in the diary folder.
std::optional<RecoveredText> OfferLeftRecoveries(const std::string& diaryFolder);

// Says that the recovery place (or the folder above it) is not the person's own alone and is not
// used; the recovery files go to the diary folder instead.
void ReportRefusedRecoveryPlace(const std::string& folder);
