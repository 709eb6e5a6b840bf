#pragma once

#include <pthread.h>

namespace start {

// A step of the start that runs beside the main thread, on another processor
// where there is one and at the lowest priority; where no thread can be
// started, it runs at once on the calling thread.
class Beside
{
public:
    explicit Beside(void (*step)());
    Beside(const Beside &) = delete;
    Beside &operator=(const Beside &) = delete;
    ~Beside() { join(); }

    // Waits until the step is done.
    void join();

private:
    static void *run(void *self);

    void (*m_step)();
    pthread_t m_thread{};
    bool m_started = false;
};

} // namespace start
