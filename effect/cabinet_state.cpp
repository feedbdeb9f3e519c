// The saved state: the 260-byte chunk of the sliders, and after it the
// cabinet record carrying the player's IR. Editor thread only (hosts save
// and restore states there).
#include <algorithm>
#include <cstring>

#include "effect/zandrel_effect.h"
#include "presets/preset_codec.h"

namespace {

// Compares by content, so a reloaded copy of an impulse counts as the same. The sizes are checked
// before the memcmp calls, which read a's length from both buffers. One null against an impulse is
// a difference, two nulls are not.
bool SameImpulse(const cabinet::UserImpulse* a, const cabinet::UserImpulse* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return a->name == b->name && a->sample_rate == b->sample_rate && a->left.size() == b->left.size() &&
           a->right.size() == b->right.size() &&
           std::memcmp(a->left.data(), b->left.data(), a->left.size() * sizeof(float)) == 0 &&
           std::memcmp(a->right.data(), b->right.data(), a->right.size() * sizeof(float)) == 0;
}

// Only the first four bytes go into an otherwise zeroed state, so the verdict rests on them alone
// and a truncated state can still be recognised.
bool BeginsWithMarker(const unsigned char* bytes, std::size_t size) {
    if (!bytes || size < 4) return false;
    presets::State state{};
    std::memcpy(state.data(), bytes, 4);
    return presets::IsPreampState(state);
}

}  // namespace

// Without an IR the host gets the base class's chunk directly. With one it gets a pointer into
// saved_state_, which a later call may rewrite or reallocate.
std::int32_t TZandrelEffect::GetChunk(void** data) {
    void* chunk = nullptr;
    const std::int32_t size = TZandrel::GetChunk(&chunk);
    std::shared_ptr<const cabinet::UserImpulse> ir = cabinet_stage.UserImpulseInUse();
    if (size <= 0 || !chunk || !ir) {
        if (data) *data = chunk;
        return size;
    }
    const auto chunk_size = static_cast<std::size_t>(size);
    // The record is encoded again only for another impulse object. Holding the shared_ptr in
    // saved_impulse_ keeps its address from being reused, so comparing pointers is enough.
    if (ir != saved_impulse_ || saved_state_.size() < chunk_size) {
        const std::vector<unsigned char> record = cabinet::EncodeCabinetRecord({ir});
        saved_state_.assign(chunk_size, 0);
        saved_state_.insert(saved_state_.end(), record.begin(), record.end());
        saved_impulse_ = ir;
    }
    // The sliders may have moved while the IR stayed, so their part is refreshed on every call.
    std::memcpy(saved_state_.data(), chunk, chunk_size);
    if (data) *data = saved_state_.data();
    return static_cast<std::int32_t>(saved_state_.size());
}

std::int32_t TZandrelEffect::SetChunk(const void* data, std::int32_t byteSize) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::size_t size = bytes && byteSize > 0 ? static_cast<std::size_t>(byteSize) : 0;
    const std::size_t chunk_size = std::min(size, presets::kStateBytes);
    // A state of the preamp sets the cabinet's IR before its settings, so
    // the Cabinet control it restores finds the IR it goes with.
    if (BeginsWithMarker(bytes, size) &&
        restore_cabinet_record(bytes + chunk_size, size - chunk_size) == cabinet::RecordRead::kAbsent)
        set_user_impulse(nullptr);
    // Runs for unmarked data too, and never passes on the record's bytes.
    TZandrel::SetChunk(data, static_cast<std::int32_t>(chunk_size));
    take_reference();
    return byteSize;
}

std::vector<unsigned char> TZandrelEffect::cabinet_record() const {
    return cabinet::EncodeCabinetRecord({cabinet_stage.UserImpulseInUse()});
}

// Only kOk changes the IR here. kDamaged leaves it and tells the player, while kAbsent is left to
// the caller: SetChunk then clears the IR.
cabinet::RecordRead TZandrelEffect::restore_cabinet_record(const unsigned char* bytes, std::size_t size) {
    cabinet::CabinetRecord record;
    std::size_t used = 0;
    std::string reason;
    const cabinet::RecordRead read = cabinet::ReadCabinetRecord(bytes, size, record, used, reason);
    if (read == cabinet::RecordRead::kDamaged) say_on_bar(reason + " The cabinet's IR is kept as it was.");
    if (read != cabinet::RecordRead::kOk) return read;
    set_user_impulse(std::move(record.user));
    return read;
}

void TZandrelEffect::set_user_impulse(std::shared_ptr<const cabinet::UserImpulse> ir) {
    // Skipping an equal impulse keeps the object in use, and with it the record GetChunk has
    // cached.
    if (!SameImpulse(ir.get(), cabinet_stage.UserImpulseInUse().get())) cabinet_stage.SetUserImpulse(std::move(ir));
}
