#pragma once
// Keeps a RecoveryFile up to date on a thread of its own, so that encoding, comparing and writing a
// large text never hold up typing. Only the latest job matters: one posted while another waits
// replaces it.
#include "RecoveryFile.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class RecoveryWriter {
public:
    struct Job {
        std::string dayKey;
        // Makes the bytes a save would write; runs on the writer's thread.
        std::function<std::string()> bytes;
        // What the day file holds: a text equal to it needs no recovery file.
        std::shared_ptr<const std::string> saved;
        // What the day file held when the text was begun, noted with the file.
        RecoveryBase base;
    };

    explicit RecoveryWriter(RecoveryFile& file);
    ~RecoveryWriter(); // waits for the job under way
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    void Post(Job job);
    // The file's removal, after whatever was posted before.
    void PostRemoval();
    // Returns once no job waits or runs; the file is then the caller's until the next Post.
    void Wait();
    // True when no job waits or runs.
    bool Idle();

private:
    void Run();

    RecoveryFile& m_file;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Job> m_pending; // a job with no bytes function is a removal
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};
