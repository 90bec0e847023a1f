// SPDX-License-Identifier: GPL-3.0-or-later
// Calls that wait on a MIDI server, run one after another on a thread of their own, so that the
// UI thread waits on a frozen server no longer than a bound.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// A call that outlasts the bound goes on alone; until the calls queued behind it have ended too,
// the server counts as not answering and run() no longer waits. The thread outlives this object
// for as long as it has calls to end.
class ServerCalls {
public:
    explicit ServerCalls(std::chrono::milliseconds bound);
    ~ServerCalls();
    ServerCalls(const ServerCalls&) = delete;
    ServerCalls& operator=(const ServerCalls&) = delete;

    // Queues `call` behind the others and returns at once. Any thread.
    void post(std::function<void()> call);

    // Runs `call` behind the others and gives its result, or nothing when it did not end within
    // the bound. A result that comes after the caller stopped waiting is handed to `undo`, on
    // the calls' thread.
    template <class Result>
    std::optional<Result> run(std::function<Result()> call, std::function<void(Result&)> undo = {});

    // True from a call that outlasted the bound until the queue has emptied.
    bool notAnswering() const;

    // Waits at most the bound for every call queued so far; true when they ended.
    bool finish();

private:
    struct Queue;
    void markNotAnswering();

    std::shared_ptr<Queue> m_queue;
    std::chrono::milliseconds m_bound;
};

template <class Result>
std::optional<Result> ServerCalls::run(std::function<Result()> call, std::function<void(Result&)> undo)
{
    struct Handoff {
        std::mutex mutex;
        std::condition_variable ended;
        std::optional<Result> result;
        bool abandoned = false;
    };
    auto handoff = std::make_shared<Handoff>();
    const bool wait = !notAnswering();
    handoff->abandoned = !wait;
    post([handoff, call = std::move(call), undo = std::move(undo)] {
        Result result = call();
        const std::lock_guard lock(handoff->mutex);
        if (handoff->abandoned) {
            if (undo)
                undo(result);
            return;
        }
        handoff->result = std::move(result);
        handoff->ended.notify_one();
    });
    if (!wait)
        return std::nullopt;
    std::unique_lock lock(handoff->mutex);
    if (!handoff->ended.wait_for(lock, m_bound, [&] { return handoff->result.has_value(); })) {
        handoff->abandoned = true;
        markNotAnswering();
        return std::nullopt;
    }
    return std::move(handoff->result);
}
