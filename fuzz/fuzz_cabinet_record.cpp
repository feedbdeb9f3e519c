// Any bytes as what follows a saved state's chunk: the cabinet record is
// read whole or refused with a reason, the reader's record left as it was;
// a record that reads encodes back to exactly its bytes, and the state's
// parts (chunk, record, tail) always add up.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effect/cabinet/cabinet_record.h"
#include "effect/cabinet/ir_file.h"
#include "plugin/session/saved_state.h"

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The fuzzer's bytes in a buffer of their own size, so a read past them shows.
    const std::vector<unsigned char> bytes(data, data + size);
    const auto before = std::make_shared<cabinet::UserImpulse>();
    cabinet::CabinetRecord record{before};
    std::size_t used = 12345;
    std::string reason;
    const cabinet::RecordRead read = cabinet::ReadCabinetRecord(bytes.data(), size, record, used, reason);
    if (read != cabinet::RecordRead::kOk) {
        if (record.user != before || used != 12345) Broken("a refusal changed the record");
        if (read == cabinet::RecordRead::kDamaged && reason.empty()) Broken("a refusal without a reason");
        if (read == cabinet::RecordRead::kAbsent && size >= 4 && std::memcmp(data, cabinet::kRecordTag, 4) == 0)
            Broken("a record's tag taken for no record");
    } else {
        if (used > size) Broken("used past the end");
        if (const cabinet::UserImpulse* ir = record.user.get()) {
            if (!(ir->sample_rate >= 8000 && ir->sample_rate <= 768000)) Broken("rate");
            if (ir->left.empty() || static_cast<double>(ir->left.size()) > kImpulseMaxSeconds * ir->sample_rate)
                Broken("length");
            if (!ir->right.empty() && ir->right.size() != ir->left.size()) Broken("channels");
            for (float s : ir->left)
                if (!std::isfinite(s)) Broken("a sample that is not a number");
            for (float s : ir->right)
                if (!std::isfinite(s)) Broken("a sample that is not a number");
        }
        const std::vector<unsigned char> again = cabinet::EncodeCabinetRecord(record);
        if (again.size() != used || std::memcmp(again.data(), data, used) != 0) Broken("the record encodes otherwise");
    }
    // The same bytes after a chunk, as a state's parts.
    std::vector<unsigned char> state(saved_state::kChunkSize, 0);
    state.insert(state.end(), bytes.begin(), bytes.end());
    saved_state::Parts parts;
    if (saved_state::SplitState(state.data(), state.size(), saved_state::kChunkSize, parts)) {
        if (saved_state::kChunkSize + parts.record + parts.tail != state.size()) Broken("the parts do not add up");
        if (parts.tail != 0 && parts.tail != saved_state::kTailSize) Broken("a tail of another size");
    } else if (read == cabinet::RecordRead::kOk && used == size) {
        Broken("a chunk and a whole record refused as a state");
    }
    return 0;
}
