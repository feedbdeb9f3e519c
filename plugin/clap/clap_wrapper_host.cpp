// The host side of the embedded wrapper: what the preamp asks of its host,
// answered for a CLAP host. The editor's edits, and the changes the plug-in
// makes without the editor, become parameter gestures and values, a changed
// latency a latency notice or a restart request, and a window size request the
// host's resize request.
#include <cstddef>
#include <cstdint>

#include "effect/controls.h"
#include "plugin/clap/clap_instance.h"

namespace {

bool Ready(const ClapInstance& instance) { return instance.host && instance.preamp.effect(); }

// [ui thread] Asks the host for a call that takes the queued edits, every
// time: a processing host takes them with its next block anyway, and one
// that let a quiet plug-in sleep calls it again. A host with the params
// extension is asked for a flush; one without it still calls process, so
// it is asked to process (which wakes a sleeping plug-in and asks an
// inactive one to be activated).
void RequestEdits(const ClapInstance& instance) {
    if (instance.ext.params && instance.ext.params->request_flush)
        instance.ext.params->request_flush(instance.host);
    else if (instance.host->request_process)
        instance.host->request_process(instance.host);
}

// [main thread] The settings the host saves changed on the plug-in's side.
void MarkDirty(const ClapInstance& instance) {
    if (instance.ext.state && instance.ext.state->mark_dirty && OnMainThread(instance))
        instance.ext.state->mark_dirty(instance.host);
}

// [ui thread] An edit for the host: kept for the next process call or
// flush.
bool QueueEdit(ClapInstance& instance, ClapEdit::Kind kind, VstInt32 index) {
    if (index < 0 || static_cast<std::size_t>(index) >= kControls.size()) return false;
    const Control& control = kControls[static_cast<std::size_t>(index)];
    ClapEdit edit;
    edit.kind = kind;
    edit.paramId = static_cast<std::uint32_t>(control.slider);
    // The slider holds the value the editor set, on its grid.
    if (kind == ClapEdit::kValue) edit.value = instance.preamp.Plain(index);
    const bool queued = instance.edits.push(edit);
    if (!queued) instance.editsDropped.store(true, std::memory_order_release);
    RequestEdits(instance);                              // also for a full queue, which the call empties
    if (kind == ClapEdit::kValue) MarkDirty(instance);  // the state changed, whether the host hears of it or not
    return queued;
}

// [any thread] The latency changed where a setting changed. An active
// plug-in asks the host for a restart, after which the host's delay
// compensation takes the new latency; an inactive one tells the host now
// (on the main thread: nothing else calls an inactive plug-in).
void LatencyChanged(ClapInstance& instance) {
    if (instance.active.load(std::memory_order_acquire)) {
        if (instance.host->request_restart) instance.host->request_restart(instance.host);
        return;
    }
    if (instance.ext.latency && instance.ext.latency->changed) instance.ext.latency->changed(instance.host);
}

}  // namespace

// Each request says on which thread it comes; none is heard before the
// instance has its host and its preamp.
bool ClapInstance::editBegin(std::int32_t index) { return Ready(*this) && QueueEdit(*this, ClapEdit::kBegin, index); }
bool ClapInstance::editValue(std::int32_t index) { return Ready(*this) && QueueEdit(*this, ClapEdit::kValue, index); }
bool ClapInstance::editEnd(std::int32_t index) { return Ready(*this) && QueueEdit(*this, ClapEdit::kEnd, index); }

void ClapInstance::latencyChanged() {
    if (Ready(*this)) LatencyChanged(*this);
}

// The texts or values changed as a whole.
bool ClapInstance::displayChanged() {
    if (!Ready(*this)) return false;
    refreshAsked.store(true, std::memory_order_release);
    if (host->request_callback) host->request_callback(host);
    return true;
}

bool ClapInstance::resizeWindow(std::int32_t width, std::int32_t height) {
    return Ready(*this) && ext.gui && ext.gui->request_resize && width > 0 && height > 0 &&
           ext.gui->request_resize(host, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

ControlValues CurrentValues(const ClapInstance& instance) {
    ControlValues values{};
    if (!instance.preamp.effect()) return values;
    for (std::size_t i = 0; i < kControls.size(); ++i)
        values[i] = instance.preamp.Plain(static_cast<std::int32_t>(i));
    return values;
}

// Each changed parameter as one whole gesture; where the queue has no room
// for one, the values are resent whole later.
void QueueChanges(ClapInstance& instance, const ControlValues& before) {
    const ControlValues now = CurrentValues(instance);
    bool changed = false;
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (now[i] == before[i]) continue;
        changed = true;
        if (instance.edits.room() < 3) {
            instance.editsDropped.store(true, std::memory_order_release);
            continue;
        }
        const auto id = static_cast<std::uint32_t>(kControls[i].slider);
        instance.edits.push({ClapEdit::kBegin, id, 0});
        instance.edits.push({ClapEdit::kValue, id, now[i]});
        instance.edits.push({ClapEdit::kEnd, id, 0});
    }
    if (!changed) return;
    RequestEdits(instance);
    MarkDirty(instance);
}

void AnnounceChanges(ClapInstance& instance) {
    if (instance.refreshAsked.exchange(false, std::memory_order_acq_rel) && instance.ext.params &&
        instance.ext.params->rescan)
        instance.ext.params->rescan(instance.host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
}
