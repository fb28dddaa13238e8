#pragma once
// The allocator's free pages and the heap's growth around a large job.

// Gives the heaps' free pages back to the system: those free inside every heap, and the unused
// end of the main heap. Any thread; costs a walk over the heaps' free lists.
void ReturnFreedHeapPages();

// While one lives (on any thread, nested or not), a heap grows by 64 MB at a time instead of the
// allocator's 128 kB: a drawing's import grows the heaps by hundreds of megabytes in a burst, and
// the padding spares thousands of remappings of their ends. The padding also bounds what a heap
// gives back of its unused end as memory is freed, so it lasts only for the burst: once the last
// one ends, the heaps of the worker threads give back their unused ends again as a job is freed.
class HeapGrowthPad {
public:
    HeapGrowthPad();
    ~HeapGrowthPad();
    HeapGrowthPad(const HeapGrowthPad&) = delete;
    HeapGrowthPad& operator=(const HeapGrowthPad&) = delete;

    // Whether a pad is in force now (false where the allocator has no such setting).
    static bool Active();
};
