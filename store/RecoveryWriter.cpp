/*
 * Runs recovery jobs on one worker thread, started by the first Post. The worker takes the pending
 * job under m_mutex and runs it unlocked, then clears m_running and notifies m_changed. Wait and
 * Idle read those flags.
 */
#include "RecoveryWriter.h"

RecoveryWriter::RecoveryWriter(RecoveryFile& file) : m_file(file) {}

RecoveryWriter::~RecoveryWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Dropping the waiting job lets the worker stop after the running one.
        m_pending.reset();
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void RecoveryWriter::Post(Job job) {
    {
        const std::lock_guard lock(m_mutex);
        m_pending = std::move(job);
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { Run(); });
        }
    }
    m_changed.notify_all();
}

void RecoveryWriter::PostRemoval() {
    Post(Job{});
}

void RecoveryWriter::Wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_pending && !m_running; });
}

bool RecoveryWriter::Idle() {
    const std::lock_guard lock(m_mutex);
    return !m_pending && !m_running;
}

void RecoveryWriter::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // m_stopping is tested first, so no job starts once destruction has begun.
        m_changed.wait(lock, [this] { return m_stopping || m_pending; });
        if (m_stopping) {
            return;
        }
        Job job = std::move(*m_pending);
        m_pending.reset();
        m_running = true;
        // Unlocked, so that Post can replace m_pending while this job runs.
        lock.unlock();
        if (job.bytes) {
            const std::string bytes = job.bytes();
            // A text equal to the saved day file removes the recovery file instead.
            if (job.saved && bytes == *job.saved) {
                m_file.Remove();
            } else {
                m_file.Write(job.dayKey, bytes, job.base);
            }
        } else {
            m_file.Remove();
        }
        lock.lock();
        m_running = false;
        // Wakes Wait, which is blocked until m_pending and m_running are both clear.
        m_changed.notify_all();
    }
}
