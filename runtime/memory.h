// Bottom layer of the runtime object: the effect memory, pages of 65,536
// doubles created on first access and kept until reset or destruction.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

constexpr std::int32_t kMemoryPageSize = 65536;

class CZandrelMemory {
public:
    // The cell at index ToInt(x), creating its page (zero-filled) on demand.
    // Reads and writes alike create the page: effect code on the audio path
    // should touch pages that exist already.
    double& MemoryCell(double x);

    // Drops every page.
    void ClearMemory() { memory_pages.clear(); }

    std::map<std::int32_t, std::vector<double>> memory_pages;

protected:
    CZandrelMemory() = default;
    ~CZandrelMemory() = default;
};
