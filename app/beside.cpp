#include "app/beside.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace start {

Beside::Beside(void (*step)()) : m_step(step)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A new thread starts on its parent's processor, and the scheduler
    // moves it only when another one falls idle: until then the two take
    // turns, and the step is done no sooner than on the main thread. It
    // starts on another processor, where there is one to run on.
    cpu_set_t others;
    const int here = sched_getcpu();
    if (here >= 0 && sched_getaffinity(0, sizeof others, &others) == 0) {
        CPU_CLR(here, &others);
        if (CPU_COUNT(&others) > 0)
            pthread_attr_setaffinity_np(&attr, sizeof others, &others);
    }
    m_started = pthread_create(&m_thread, &attr, &Beside::run, this) == 0;
    pthread_attr_destroy(&attr);
    if (!m_started)
        m_step();
}

void Beside::join()
{
    if (m_started)
        pthread_join(m_thread, nullptr);
    m_started = false;
}

// At the lowest priority, so that where the processors are all busy the
// step takes only the time the main thread leaves while it waits for the
// display.
void *Beside::run(void *self)
{
    setpriority(PRIO_PROCESS, id_t(gettid()), 19);
    static_cast<Beside *>(self)->m_step();
    return nullptr;
}

} // namespace start
