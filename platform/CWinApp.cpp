/*
 * Keeps the one application object reachable through a global pointer, which is set at
 * construction and cleared at destruction. Each settings read or write opens a ProfileFile on the
 * profile path just for that call.
 */
#include "CWinApp.h"

#include "ProfileFile.h"
#include "ResourceLoader.h"

#include <unistd.h>

#include <vector>

namespace {
CWinApp* g_app = nullptr;
}

CWinApp* AfxGetApp() {
    return g_app;
}

CWinApp::CWinApp() {
    g_app = this;
}

CWinApp::~CWinApp() {
    // The pointer is cleared only if it still names this object, so destroying an older object
    // leaves a newer one registered.
    if (g_app == this) {
        g_app = nullptr;
    }
}

bool CWinApp::InitInstance() {
    return true;
}

int CWinApp::ExitInstance() {
    return 0;
}

int CWinApp::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const {
    return ProfileFile(m_pszProfileName).GetProfileInt(section, entry, defaultValue);
}

bool CWinApp::WriteProfileInt(const std::string& section, const std::string& entry, int value) const {
    return ProfileFile(m_pszProfileName).WriteProfileInt(section, entry, value);
}

bool CWinApp::WriteProfileString(const std::string& section, const std::string& entry,
                                 const std::string& value) const {
    return ProfileFile(m_pszProfileName).WriteProfileString(section, entry, value);
}

QIcon CWinApp::LoadIcon(int id) const {
    return LoadResourceIcon(id);
}

std::string CWinApp::ProgramPath() {
    // readlink gives no length; grow the buffer until the path fits with room to spare.
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        // A result that fills the buffer may be cut off, so only a shorter one is accepted.
        // Example: 256 bytes read into 256 means trying again with 512.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}
