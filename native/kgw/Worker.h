#pragma once
// kgw::Worker: the library's one worker thread and its job queue. Jobs are queued from the caller's thread
// and run in order on the worker, which starts with the first job after a start or a Stop. A job makes its
// callback only through Deliver, which refuses once a Stop has begun, so nothing calls back after Stop
// returns. The process-wide instance stops, calling nothing back, when the process exits.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "native/kgw/Settings.h"

namespace kgw {

class Worker {
public:
    static constexpr size_t kMaxWaiting = 16;

    // Runs on the worker; `abort` turns true when the job is to end early.
    using Job = std::function<void(const std::atomic<bool>& abort)>;

    static Worker& Instance();
    ~Worker();

    // Queues a job: true, or false when kMaxWaiting jobs are waiting already.
    bool Submit(Job job);
    // Cancels the waiting jobs, aborts the running one and joins the thread. True when a job was waiting or
    // running.
    bool Stop();
    // Calls `callback` unless a Stop has begun. For jobs only.
    void Deliver(const std::function<void()>& callback);

    // The settings of the last accepted token request.
    void KeepSettings(Settings settings);
    std::optional<Settings> KeptSettings();
    // The last token answer of type 2 with result 0.
    void KeepAnswer(std::string body);
    std::optional<std::string> KeptAnswer();

private:
    void Run(std::stop_token stop);

    std::mutex m_lock;
    std::condition_variable_any m_wake;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    std::atomic<bool> m_abort{false};
    std::optional<Settings> m_settings;
    std::optional<std::string> m_answer;
    std::jthread m_thread;  // last: stopped first when the worker is destroyed
};

}  // namespace kgw
