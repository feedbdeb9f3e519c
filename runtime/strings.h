// Runtime layer of named texts: string slots for effect literals and the
// file table that maps file numbers to paths next to the module.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "runtime/description.h"

constexpr std::int32_t kFirstLiteralSlot = 10000;

class CZandrelStrings : public CZandrelDescription {
public:
    // The text of a slot, created empty when absent; string_count follows.
    std::string& StringSlot(std::int32_t slot);

    // Empties the slots and stores the literals from slot 10000 up.
    void StoreLiterals(std::initializer_list<const char*> literals);

    std::map<std::int32_t, std::string> string_slots;
    std::map<std::int32_t, std::string> file_table;  // relative paths, either separator
    double string_count = 0.0;

protected:
    CZandrelStrings() = default;
    ~CZandrelStrings() = default;
};
