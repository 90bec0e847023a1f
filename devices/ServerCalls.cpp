// SPDX-License-Identifier: GPL-3.0-or-later
// Calls that wait on a MIDI server, run one after another on a thread of their own, so that the
// UI thread waits on a frozen server no longer than a bound.
#include "devices/ServerCalls.h"

#include <deque>
#include <thread>

// Shared by the owner and the thread, so that the thread may end its calls after the owner is gone.
struct ServerCalls::Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> calls;
    bool busy = false;
    bool overdue = false;
    bool closing = false;

    void serve()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return closing || !calls.empty(); });
            if (calls.empty())
                return;
            std::function<void()> call = std::move(calls.front());
            calls.pop_front();
            busy = true;
            lock.unlock();
            call();
            // What the call held (a client, a port) lets go here, outside the lock: it may queue more.
            call = nullptr;
            lock.lock();
            busy = false;
            if (calls.empty()) {
                overdue = false;
                idle.notify_all();
            }
        }
    }
};

ServerCalls::ServerCalls(std::chrono::milliseconds bound) : m_queue(std::make_shared<Queue>()), m_bound(bound)
{
    std::thread([queue = m_queue] { queue->serve(); }).detach();
}

ServerCalls::~ServerCalls()
{
    const std::lock_guard lock(m_queue->mutex);
    m_queue->closing = true;
    m_queue->wake.notify_one();
}

void ServerCalls::post(std::function<void()> call)
{
    const std::lock_guard lock(m_queue->mutex);
    m_queue->calls.push_back(std::move(call));
    m_queue->wake.notify_one();
}

bool ServerCalls::notAnswering() const
{
    const std::lock_guard lock(m_queue->mutex);
    return m_queue->overdue && (m_queue->busy || !m_queue->calls.empty());
}

void ServerCalls::markNotAnswering()
{
    const std::lock_guard lock(m_queue->mutex);
    m_queue->overdue = true;
}

bool ServerCalls::finish()
{
    // Waited for even while the server is not answering: this is the one bounded wait for it.
    std::unique_lock lock(m_queue->mutex);
    return m_queue->idle.wait_for(lock, m_bound, [this] { return !m_queue->busy && m_queue->calls.empty(); });
}
