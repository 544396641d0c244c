#include "platform/process_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ProcessMemory {

// Two arenas keep the UI thread's allocations apart from the workers' while
// bounding what idle threads' arenas hold.
constexpr int arenaLimit = 2;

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

} // namespace ProcessMemory
