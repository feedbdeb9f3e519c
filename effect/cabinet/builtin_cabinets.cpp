/*
 * Answers lookups by position or exact name from the generated table, asking for its length on
 * each call and returning pointers into it, not copies.
 */
#include "effect/cabinet/builtin_cabinets.h"

#include <cstring>

namespace cabinet {

std::size_t BuiltinCabinetCount() {
    std::size_t count = 0;
    BuiltinCabinetTable(count);
    return count;
}

const BuiltinCabinet* BuiltinCabinetAt(std::size_t index) {
    std::size_t count = 0;
    const BuiltinCabinet* table = BuiltinCabinetTable(count);
    return index < count ? &table[index] : nullptr;
}

const BuiltinCabinet* FindBuiltinCabinet(const char* name) {
    if (!name) return nullptr;
    std::size_t count = 0;
    const BuiltinCabinet* table = BuiltinCabinetTable(count);
    // Case matters here, and the first match wins.
    for (std::size_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].name, name) == 0) return &table[i];
    return nullptr;
}

}  // namespace cabinet
