#pragma once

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

} // namespace ProcessMemory
