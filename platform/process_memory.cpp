#include "platform/process_memory.h"

#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ProcessMemory {

// Two arenas keep the UI thread's allocations apart from the workers' while
// bounding what idle threads' arenas hold.
constexpr int arenaLimit = 2;
constexpr int returnPeriodMs = 2000;

void limitArenas()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, arenaLimit);
#endif
}

void returnFreed()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void returnFreedPeriodically(QObject *owner)
{
#if defined(__GLIBC__)
    auto *timer = new QTimer(owner);
    timer->setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, &returnFreed);
    timer->start(returnPeriodMs);
#else
    Q_UNUSED(owner);
#endif
}

} // namespace ProcessMemory
