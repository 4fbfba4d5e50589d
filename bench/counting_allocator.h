// Counts every allocation of the process: a benchmark linking counting_allocator.cpp replaces
// the global operator new and delete, and reads the count before and after its work.
#pragma once

long long AllocationCount();
