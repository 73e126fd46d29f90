/*
 * Runs queued jobs one at a time on a single thread. Submit adds a job and starts the thread when
 * there is none, Run takes jobs from the front, and Stop empties the queue, raises the flag that
 * the running job watches and joins. The queue, the busy mark and the kept values share one lock.
 */
#include "native/kgw/Worker.h"

#include <utility>

namespace kgw {

Worker& Worker::Instance() {
    static Worker worker;
    return worker;
}

Worker::~Worker() {
    Stop();
}

bool Worker::Submit(Job job) {
    std::lock_guard guard(m_lock);
    // The running job has already left the queue and is not counted here.
    if (m_jobs.size() >= kMaxWaiting) return false;
    m_jobs.push_back(std::move(job));
    if (!m_thread.joinable()) m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
    m_wake.notify_one();
    return true;
}

bool Worker::Stop() {
    bool running = false;
    {
        // The lock is let go before the join: Run needs it to finish its job, so holding it would
        // deadlock.
        std::lock_guard guard(m_lock);
        running = m_busy || !m_jobs.empty();
        m_jobs.clear();
        m_abort = true;
    }
    if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id()) {
        // From a callback on the worker: the thread cannot join itself; it ends its job without calling back
        // and keeps serving (the abort flag clears with the next Stop from outside).
        return running;
    }
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_wake.notify_all();
        m_thread.join();
    }
    std::lock_guard guard(m_lock);
    m_thread = std::jthread();
    m_abort = false;
    return running;
}

void Worker::Deliver(const std::function<void()>& callback) {
    if (!m_abort.load()) callback();
}

void Worker::KeepSettings(Settings settings) {
    std::lock_guard guard(m_lock);
    m_settings = std::move(settings);
}

std::optional<Settings> Worker::KeptSettings() {
    std::lock_guard guard(m_lock);
    return m_settings;
}

void Worker::KeepAnswer(std::string body) {
    std::lock_guard guard(m_lock);
    m_answer = std::move(body);
}

std::optional<std::string> Worker::KeptAnswer() {
    std::lock_guard guard(m_lock);
    return m_answer;
}

void Worker::Run(std::stop_token stop) {
    std::unique_lock guard(m_lock);
    for (;;) {
        m_wake.wait(guard, stop, [&] { return !m_jobs.empty(); });
        if (stop.stop_requested()) break;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        // Jobs run unlocked, since KeepAnswer, and Submit from within a callback, take the same
        // lock.
        guard.unlock();
        job(m_abort);
        guard.lock();
        m_busy = false;
    }
}

}  // namespace kgw
