// The host's side of the VST 3 interface for tests and tools: a memory
// stream, the parameter changes of one block, a component handler that
// records what the plug-in tells it, and (on Linux) a frame with a run loop
// whose timers and descriptors the caller drives. The objects live where
// the caller puts them; their reference counts are kept but own nothing.
#pragma once

#include <atomic>
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/vst3/controller.h"
#include "platform/vst3/processing.h"
#include "platform/vst3/view.h"

namespace host3 {

// A reference count that owns nothing, and a lookup of the given interfaces.
template <typename Self, typename... Interfaces>
class Unowned : public Interfaces... {
public:
    vst3::tresult V3_API queryInterface(const vst3::TUID iid, void** object) override {
        if (!object) return vst3::kInvalidArgument;
        *object = nullptr;
        if (vst3::SameUid(iid, vst3::kFUnknownIid)) {
            *object = static_cast<vst3::FUnknown*>(static_cast<First*>(this));
        } else {
            static_cast<Self*>(this)->lookup(iid, object);
        }
        if (!*object) return vst3::kNoInterface;
        addRef();
        return vst3::kResultOk;
    }
    vst3::uint32 V3_API addRef() override { return ++references; }
    vst3::uint32 V3_API release() override { return --references; }
    std::atomic<vst3::uint32> references{1};

private:
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
};

class MemoryStream final : public Unowned<MemoryStream, vst3::IBStream> {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<unsigned char> initial) : bytes(std::move(initial)) {}
    void lookup(const vst3::TUID iid, void** object) {
        if (vst3::SameUid(iid, vst3::kIBStreamIid)) *object = static_cast<vst3::IBStream*>(this);
    }
    vst3::tresult V3_API read(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesRead) override {
        if (!buffer || numBytes < 0) return vst3::kInvalidArgument;
        const std::size_t left = bytes.size() - position;
        const std::size_t count = std::min(left, static_cast<std::size_t>(numBytes));
        if (count > 0) std::memcpy(buffer, bytes.data() + position, count);
        position += count;
        if (numBytesRead) *numBytesRead = static_cast<vst3::int32>(count);
        return vst3::kResultOk;
    }
    vst3::tresult V3_API write(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesWritten) override {
        if (!buffer || numBytes < 0) return vst3::kInvalidArgument;
        if (bytes.size() < position + static_cast<std::size_t>(numBytes)) bytes.resize(position + static_cast<std::size_t>(numBytes));
        if (numBytes > 0) std::memcpy(bytes.data() + position, buffer, static_cast<std::size_t>(numBytes));
        position += static_cast<std::size_t>(numBytes);
        if (numBytesWritten) *numBytesWritten = numBytes;
        return vst3::kResultOk;
    }
    vst3::tresult V3_API seek(vst3::int64 pos, vst3::int32 mode, vst3::int64* result) override {
        const vst3::int64 base = mode == vst3::kSeekSet ? 0 : mode == vst3::kSeekCur ? static_cast<vst3::int64>(position)
                                                                                    : static_cast<vst3::int64>(bytes.size());
        const vst3::int64 target = base + pos;
        if (target < 0) return vst3::kResultFalse;
        position = static_cast<std::size_t>(target);
        if (position > bytes.size()) bytes.resize(position);
        if (result) *result = target;
        return vst3::kResultOk;
    }
    vst3::tresult V3_API tell(vst3::int64* pos) override {
        if (!pos) return vst3::kInvalidArgument;
        *pos = static_cast<vst3::int64>(position);
        return vst3::kResultOk;
    }

    std::vector<unsigned char> bytes;
    std::size_t position = 0;
};

class ParamQueue final : public Unowned<ParamQueue, vst3::IParamValueQueue> {
public:
    explicit ParamQueue(vst3::ParamID parameter = 0) : id(parameter) {}
    void lookup(const vst3::TUID iid, void** object) {
        if (vst3::SameUid(iid, vst3::kIParamValueQueueIid)) *object = static_cast<vst3::IParamValueQueue*>(this);
    }
    vst3::ParamID V3_API getParameterId() override { return id; }
    vst3::int32 V3_API getPointCount() override { return static_cast<vst3::int32>(points.size()); }
    vst3::tresult V3_API getPoint(vst3::int32 index, vst3::int32& offset, vst3::ParamValue& value) override {
        if (index < 0 || static_cast<std::size_t>(index) >= points.size()) return vst3::kInvalidArgument;
        offset = points[static_cast<std::size_t>(index)].first;
        value = points[static_cast<std::size_t>(index)].second;
        return vst3::kResultOk;
    }
    vst3::tresult V3_API addPoint(vst3::int32 offset, vst3::ParamValue value, vst3::int32& index) override {
        points.emplace_back(offset, value);
        index = static_cast<vst3::int32>(points.size() - 1);
        return vst3::kResultOk;
    }
    vst3::ParamID id;
    std::vector<std::pair<vst3::int32, double>> points;
};

class ParamChanges final : public Unowned<ParamChanges, vst3::IParameterChanges> {
public:
    void lookup(const vst3::TUID iid, void** object) {
        if (vst3::SameUid(iid, vst3::kIParameterChangesIid)) *object = static_cast<vst3::IParameterChanges*>(this);
    }
    vst3::int32 V3_API getParameterCount() override { return static_cast<vst3::int32>(queues.size()); }
    vst3::IParamValueQueue* V3_API getParameterData(vst3::int32 index) override {
        return index >= 0 && static_cast<std::size_t>(index) < queues.size() ? &queues[static_cast<std::size_t>(index)]
                                                                             : nullptr;
    }
    vst3::IParamValueQueue* V3_API addParameterData(const vst3::ParamID& id, vst3::int32& index) override {
        for (std::size_t i = 0; i < queues.size(); ++i)
            if (queues[i].id == id) {
                index = static_cast<vst3::int32>(i);
                return &queues[i];
            }
        queues.emplace_back(id);
        index = static_cast<vst3::int32>(queues.size() - 1);
        return &queues.back();
    }
    // Adds a point to the parameter's queue.
    void Add(vst3::ParamID id, vst3::int32 offset, double value) {
        vst3::int32 index = 0, point = 0;
        addParameterData(id, index)->addPoint(offset, value, point);
    }
    std::deque<ParamQueue> queues;
};

// One thing the plug-in told the handler.
struct HandlerCall {
    enum Kind { kBegin, kPerform, kEnd, kRestart } kind;
    vst3::ParamID id = 0;
    double value = 0.0;
    vst3::int32 flags = 0;
    bool operator==(const HandlerCall&) const = default;
};

class ComponentHandler final : public Unowned<ComponentHandler, vst3::IComponentHandler> {
public:
    void lookup(const vst3::TUID iid, void** object) {
        if (vst3::SameUid(iid, vst3::kIComponentHandlerIid)) *object = static_cast<vst3::IComponentHandler*>(this);
    }
    vst3::tresult V3_API beginEdit(vst3::ParamID id) override { return Log({HandlerCall::kBegin, id}); }
    vst3::tresult V3_API performEdit(vst3::ParamID id, vst3::ParamValue value) override {
        return Log({HandlerCall::kPerform, id, value});
    }
    vst3::tresult V3_API endEdit(vst3::ParamID id) override { return Log({HandlerCall::kEnd, id}); }
    vst3::tresult V3_API restartComponent(vst3::int32 flags) override {
        return Log({HandlerCall::kRestart, 0, 0.0, flags});
    }
    int Restarts(vst3::int32 flag) const {
        int count = 0;
        for (const HandlerCall& call : calls) count += call.kind == HandlerCall::kRestart && (call.flags & flag);
        return count;
    }
    std::vector<HandlerCall> calls;

private:
    vst3::tresult Log(HandlerCall call) {
        calls.push_back(call);
        return vst3::kResultOk;
    }
};

// The frame around a view; on Linux also the run loop, whose registered
// timers and descriptor handlers the caller fires.
class PlugFrame final : public Unowned<PlugFrame, vst3::IPlugFrame, vst3::IRunLoop> {
public:
    void lookup(const vst3::TUID iid, void** object) {
        if (vst3::SameUid(iid, vst3::kIPlugFrameIid)) *object = static_cast<vst3::IPlugFrame*>(this);
#ifndef _WIN32
        if (vst3::SameUid(iid, vst3::kIRunLoopIid)) *object = static_cast<vst3::IRunLoop*>(this);
#endif
    }
    vst3::tresult V3_API resizeView(vst3::IPlugView* view, vst3::ViewRect* size) override {
        if (!view || !size) return vst3::kInvalidArgument;
        resizes.push_back(*size);
        return view->onSize(size);
    }
    vst3::tresult V3_API registerEventHandler(vst3::IEventHandler* handler, vst3::FileDescriptor fd) override {
        if (!handler) return vst3::kInvalidArgument;
        handler->addRef();
        events.emplace_back(handler, fd);
        return vst3::kResultOk;
    }
    vst3::tresult V3_API unregisterEventHandler(vst3::IEventHandler* handler) override {
        for (auto it = events.begin(); it != events.end(); ++it)
            if (it->first == handler) {
                events.erase(it);
                handler->release();
                return vst3::kResultOk;
            }
        return vst3::kInvalidArgument;
    }
    vst3::tresult V3_API registerTimer(vst3::ITimerHandler* handler, vst3::TimerInterval milliseconds) override {
        if (!handler) return vst3::kInvalidArgument;
        handler->addRef();
        timers.emplace_back(handler, milliseconds);
        return vst3::kResultOk;
    }
    vst3::tresult V3_API unregisterTimer(vst3::ITimerHandler* handler) override {
        for (auto it = timers.begin(); it != timers.end(); ++it)
            if (it->first == handler) {
                timers.erase(it);
                handler->release();
                return vst3::kResultOk;
            }
        return vst3::kInvalidArgument;
    }
    // Fires every timer and every descriptor handler once.
    void RunOnce() {
        for (auto [handler, interval] : std::vector(timers)) handler->onTimer();
        for (auto [handler, fd] : std::vector(events)) handler->onFDIsSet(fd);
    }

    std::vector<vst3::ViewRect> resizes;
    std::vector<std::pair<vst3::ITimerHandler*, vst3::TimerInterval>> timers;
    std::vector<std::pair<vst3::IEventHandler*, vst3::FileDescriptor>> events;
};

}  // namespace host3
