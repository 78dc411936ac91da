#pragma once
// The diary window's side of the recovery file: it notes every change of the text box at no cost
// to typing, and at most every half second hands a copy of the text to the writer's thread, which
// encodes it and writes it, or removes the file once the text matches its day file again.
#include "RecoveryFile.h"
#include "RecoveryWriter.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <string>

class BodyEdit;

class RecoveryKeeper : public QObject {
public:
    // The period of the writes while changes keep coming, and the longest wait for the first.
    static constexpr int kPeriodMs = 500;

    RecoveryKeeper(const std::string& directory, BodyEdit& body);
    ~RecoveryKeeper() override;

    // The day the text box's text belongs to and what its day file holds (empty: no file), after
    // every load, save and removal.
    void SetSaved(const std::string& dayKey, std::string saved);
    // What the text was begun on, when that is not what the day file holds now (a restored text
    // over a day file changed since, or a day file that could not be read): noted with every
    // write of the recovery file until the next SetSaved().
    void SetBase(const RecoveryBase& base) { m_base = base; }
    // Whether the text differs from its day file, exactly.
    bool Edited(const std::string& text) const { return text != *m_saved; }
    // The text matches its day file again: the recovery file goes.
    void Matched();
    // Takes a recovery file left by an ended program (its owner's lock held) as this one's own;
    // one left elsewhere (an earlier version's, in the diary folder) is written here as `bytes` and
    // goes from there.
    void Adopt(const LeftRecovery& left, const std::string& directory, const std::string& bytes);
    // At the close, with the text box's last text: the recovery file and its lock go when the text
    // is in its day file; when the save failed, the file holds the text, to be offered at the next
    // start. Nothing is written after this.
    void Finish(const std::string& text);

    // One period's work on the UI thread (the copy of the text and the hand-over), for benchmarks.
    void WriteNow();

private:
    void Changed();

    BodyEdit& m_body;
    std::string m_directory;
    RecoveryFile m_file;
    RecoveryWriter m_writer;
    QTimer m_timer;
    bool m_dirty = false;
    bool m_finished = false;
    std::string m_dayKey;
    std::shared_ptr<const std::string> m_saved;
    RecoveryBase m_base;
};
