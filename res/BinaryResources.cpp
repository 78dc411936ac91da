/*
 * Answers resource requests from embedded data: the banner bitmap, the images of the two known
 * icon groups as IconFile splits them, the manifest and the version block; any other id yields an
 * empty result.
 */
#include "EmbeddedData.h"
#include "IconFile.h"
#include "Resources.h"
#include "resource.h"

std::string_view Resources::Bitmap(int id) {
    return id == IDB_BANNER ? EmbeddedData::BannerDib() : std::string_view{};
}

std::vector<std::string_view> Resources::IconImages(int groupId) {
    switch (groupId) {
    case IDR_MAINFRAME:
        return IconFile::Images(EmbeddedData::MainframeIcons());
    case IDI_DIARY:
        return IconFile::Images(EmbeddedData::DiaryIcons());
    default:
        return {};
    }
}

std::string_view Resources::Manifest() {
    return EmbeddedData::Manifest();
}

std::string_view Resources::VersionBlock() {
    return EmbeddedData::VersionBlock();
}
