#pragma once
// Heap allocations made so far by the program; linking AllocationCounter.cpp replaces the global
// operator new and delete with counting versions.

#include <cstdint>

namespace bench_support {

int64_t AllocationCount();

}  // namespace bench_support
