#include "RecoveryKeeper.h"

#include "BodyEdit.h"
#include "TextCodec.h"

#include <QTextDocument>

#include <unistd.h>

RecoveryKeeper::RecoveryKeeper(const std::string& directory, BodyEdit& body)
    : m_body(body), m_directory(directory), m_file(directory), m_writer(m_file),
      m_saved(std::make_shared<const std::string>()) {
    // A throttle, not a debounce: during minutes of typing the file still follows every period.
    m_timer.setSingleShot(true);
    m_timer.setInterval(kPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryKeeper::WriteNow);
    connect(body.document(), &QTextDocument::contentsChanged, this, &RecoveryKeeper::Changed);
}

RecoveryKeeper::~RecoveryKeeper() = default;

void RecoveryKeeper::Changed() {
    m_dirty = true;
    if (!m_timer.isActive() && !m_finished) {
        m_timer.start();
    }
}

void RecoveryKeeper::WriteNow() {
    if (!m_dirty || m_finished || m_dayKey.empty()) {
        return;
    }
    if (!m_writer.Idle()) {
        m_timer.start(); // a slow disk: the text is copied again once the last copy is written
        return;
    }
    m_dirty = false;
    // The copy is the only work here; it shares nothing with the document afterwards.
    const QString text = m_body.document()->toRawText();
    m_writer.Post({m_dayKey,
                   [text] {
                       return TextCodec::Encode(
                           std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                               static_cast<std::size_t>(text.size())));
                   },
                   m_saved, m_base});
    m_timer.start(); // changes arriving meanwhile wait for the next period
}

void RecoveryKeeper::SetSaved(const std::string& dayKey, std::string saved) {
    m_dayKey = dayKey;
    m_base = RecoveryBase::Of(saved);
    m_saved = std::make_shared<const std::string>(std::move(saved));
}

void RecoveryKeeper::Matched() {
    m_dirty = false;
    m_timer.stop();
    m_writer.PostRemoval();
}

void RecoveryKeeper::Adopt(const LeftRecovery& left, const std::string& directory, const std::string& bytes) {
    m_writer.Wait();
    if (directory == m_directory) {
        m_file.Adopt(left.name, left.dayKey, m_base);
    } else if (m_file.Write(left.dayKey, bytes, m_base)) {
        ::unlink((directory + "/" + left.name).c_str());
    }
}

void RecoveryKeeper::Finish(const std::string& text) {
    m_finished = true;
    m_timer.stop();
    m_writer.Wait();
    if (m_dayKey.empty()) {
        return; // the text belongs to no day (its start failed): whatever is on disk stays
    }
    if (Edited(text)) {
        m_file.Write(m_dayKey, text, m_base);
    } else {
        m_file.Remove();
    }
}
