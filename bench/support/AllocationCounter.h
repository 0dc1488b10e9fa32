#pragma once
// Counts the heap allocations of a benchmark program: every global operator new, and every block Bullet
// takes through its own allocator (routed through the count before main). Linked into every benchmark;
// the replacement operators live in AllocationCounter.cpp.
//
//   long before = AllocationCounter::Count();
//   engine.Step();
//   state.counters["allocs/frame"] = AllocationCounter::Count() - before;
namespace AllocationCounter {

// True once Bullet's allocator counts too.
bool Installed();
// Allocations made so far by this program, and by the calling thread alone.
long Count();
long ThisThreadCount();

}  // namespace AllocationCounter
