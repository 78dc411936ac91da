#pragma once
// The committed binary resources under res/data, compiled in as byte arrays by the build.
#include <string_view>

namespace EmbeddedData {

std::string_view BannerDib();      // banner.dib: IDB_BANNER
std::string_view MainframeIcons(); // mainframe.ico: IDR_MAINFRAME
std::string_view DiaryIcons();     // diary.ico: IDI_DIARY
std::string_view Manifest();       // manifest.xml
std::string_view VersionBlock();   // version.bin

} // namespace EmbeddedData
