/*
 * Reports any change in the cipher folder twice, once at once and again 1.2 seconds after the
 * latest change.
 */
#include "CipherFolderWatch.h"

namespace {
constexpr int kAttributeCacheOverMs = 1200;
}

CipherFolderWatch::CipherFolderWatch(const std::string& cipherFolder, std::function<void()> changed)
    : m_changed(std::move(changed)), m_watch(cipherFolder, [this](const std::vector<std::string>&, bool) {
          m_changed();
          m_again.start();
      }) {
    m_again.setSingleShot(true);
    m_again.setInterval(kAttributeCacheOverMs);
    connect(&m_again, &QTimer::timeout, this, [this] { m_changed(); });
}
