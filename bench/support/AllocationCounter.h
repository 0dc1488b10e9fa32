#pragma once
// Counts the heap allocations of a benchmark program: every malloc, calloc, realloc and aligned block (of
// the program and its libraries) and every global operator new, which takes its block from malloc; Bullet's
// allocator is routed through malloc before main. Linked into the benchmarks that include this header;
// the replacements live in AllocationCounter.cpp. Under the address sanitizer, which owns those functions,
// its allocator's hook counts the same blocks instead.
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
// Under the address sanitizer: prints the stack of each allocation of this thread while on (to find
// what allocates in a measured stretch). False where it cannot.
bool TraceThisThread(bool on);

}  // namespace AllocationCounter
