#include "runtime/strings.h"

std::string& CZandrelStrings::StringSlot(std::int32_t slot) {
    std::string& text = string_slots[slot];
    string_count = static_cast<double>(string_slots.size());
    return text;
}

void CZandrelStrings::StoreLiterals(std::initializer_list<const char*> literals) {
    string_slots.clear();
    std::int32_t slot = kFirstLiteralSlot;
    for (const char* literal : literals) string_slots[slot++] = literal;
    string_count = static_cast<double>(string_slots.size());
}
