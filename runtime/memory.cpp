#include "runtime/memory.h"

#include "runtime/conventions.h"

double& CZandrelMemory::MemoryCell(double x) {
    std::int32_t index = ToInt(x);
    std::int32_t key = index >> 16;  // arithmetic shift: index -1 lies in page -1
    auto offset = static_cast<std::size_t>(index & 0xFFFF);
    std::vector<double>& page = memory_pages[key];
    page.resize(kMemoryPageSize, 0.0);
    return page[offset];
}

void CZandrelMemory::ClearMemory() {
    memory_pages.clear();
    memory_pages[0].assign(kMemoryPageSize, 0.0);
}
