// Starting and joining the one helper thread the program runs (the input reader).
#pragma once

#include <memory>
#include <thread>

namespace platform {

class CThread {
public:
    CThread() = default;
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;
    ~CThread() { Join(); }

    // Runs `procedure` on a new thread with the default stack.
    void Start(void (*procedure)()) { thread_ = std::thread(procedure); }
    void Join()
    {
        if (thread_.joinable())
            thread_.join();
    }
    bool IsRunning() const { return thread_.joinable(); }

private:
    std::thread thread_;
};

}  // namespace platform
