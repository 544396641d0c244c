#pragma once

class QObject;

// The memory allocator's hold on freed memory. Each play starts libmpv's
// threads; glibc gives every thread that allocates an arena of its own and
// keeps freed pages in it, so the memory of a finished play stayed resident.
// Where the allocator has no such controls these do nothing.
namespace ProcessMemory {

// Bounds the allocator's arenas: called once at start, before any thread.
void limitArenas();

// Hands the pages freed since to the system: called when a large user of
// memory (a player's engine) has gone.
void returnFreed();

// Hands freed pages back every few seconds while `owner` lives. The UI's own
// churn (rows made and dropped while a list scrolls, pictures decoded and
// let go) leaves freed memory scattered through the heaps, where the
// allocator keeps it resident for good; a return costs well under a
// millisecond when there is little to give.
void returnFreedPeriodically(QObject *owner);

} // namespace ProcessMemory
