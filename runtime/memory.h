// Bottom layer of the runtime object: the effect memory, pages of 65,536
// doubles created on first access and kept until reset or destruction.
// The runtime object's reset, at construction and host open, makes page 0,
// so cells 0..65535 never allocate.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

constexpr std::int32_t kMemoryPageSize = 65536;

class CZandrelMemory {
public:
    // The cell at index ToInt(x), creating its page (zero-filled) on demand.
    // Reads and writes alike create the page: effect code on the audio path
    // should touch pages that exist already, such as page 0.
    double& MemoryCell(double x);

    // [ui thread] Drops every page, then makes page 0 afresh, zero-filled.
    // The slider section runs on whatever thread sets a parameter, the audio
    // thread included and before the first resume too, so the cells effects
    // read there (tables at low indices) must not allocate.
    void ClearMemory();

    std::map<std::int32_t, std::vector<double>> memory_pages;

protected:
    CZandrelMemory() = default;
    ~CZandrelMemory() = default;
};
