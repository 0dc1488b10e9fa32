#pragma once
// The heap's high-water mark for tests that bound what a step may hold: every block taken through
// malloc, calloc, realloc, the aligned forms and operator new, on any thread, counted by its usable size.
// Under AddressSanitizer it listens to the sanitizer's allocation hooks; otherwise the program's malloc
// family is replaced. Linked only into the test programs that use it (client_heap_peak in CMake).
//
//   HeapPeak::Reset();
//   ReadSomething(hostile);
//   EXPECT_LT(HeapPeak::PeakAbove(), 64u << 20);
#include <cstddef>

namespace HeapPeak {

// Bytes in use now.
size_t Current();
// Starts a new watch: the high-water mark falls to what is in use now.
void Reset();
// How far the heap rose above its level at the last Reset.
size_t PeakAbove();

}  // namespace HeapPeak
