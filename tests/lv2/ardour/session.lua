-- A headless Ardour session with the LV2 plug-in on a stereo track: added by
-- its URI, three controls set while the transport rolls (Gain, Oversample
-- and Quality, whose latency Ardour must take), a factory preset listed, the
-- session saved, closed and loaded again, then a factory preset loaded. Prints one "check NAME VALUE" line
-- per fact the driver compares.
local folder = arg[1]
AudioEngine:set_backend("None (Dummy)", "", "")
local session = create_session(folder, "lv2", 44100)
assert(session, "no session")
local track = session:new_audio_track(2, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()
local processor = ARDOUR.LuaAPI.new_plugin(session, "urn:brumhold:preamp", ARDOUR.PluginType.LV2, "")
assert(not processor:isnil(), "the plug-in is not found")
assert(track:add_processor_by_index(processor, 0, nil, true) == 0, "the plug-in is not added")
local plugin = processor:to_insert():plugin(0)
print("check name " .. plugin:name())

-- Ardour numbers an LV2 plug-in's control ports, inputs and outputs alike.
local controls, ok = {}, false
local n = 0
for i = 0, plugin:parameter_count() - 1 do
  if plugin:parameter_is_control(i) then
    controls[plugin:parameter_label(i)] = n
    n = n + 1
  end
end
local function value(p, label) return ARDOUR.LuaAPI.get_processor_param(p, controls[label], ok) end
print("check latency " .. processor:signal_latency())
session:request_transport_speed(1.0, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.set_processor_param(processor, controls["Gain"], 0.8)
ARDOUR.LuaAPI.set_processor_param(processor, controls["Oversample"], 3)
ARDOUR.LuaAPI.set_processor_param(processor, controls["Quality"], 1)
ARDOUR.LuaAPI.usleep(500000)
session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(200000)
print(string.format("check set %g|%g|%g", value(processor, "Gain"), value(processor, "Oversample"),
                    value(processor, "Quality")))
print("check latency-after " .. processor:signal_latency())
local preset = plugin:preset_by_label("Tight Rhythm")
print("check preset " .. (preset and preset.label or "none"))
session:save_state("", false, false, false, false, false)
close_session()

local again = load_session(folder, "lv2")
assert(again, "the session does not load")
local restored = again:route_by_name("Guitar"):nth_plugin(0)
print(string.format("check restored %g|%g|%g|%d", value(restored, "Gain"), value(restored, "Oversample"),
                    value(restored, "Quality"), restored:signal_latency()))
-- A factory preset chosen as from Ardour's preset menu: its sound's values,
-- with the rig (Quality High and its latency) kept.
local restoredPlugin = restored:to_insert():plugin(0)
assert(restoredPlugin:load_preset(restoredPlugin:preset_by_label("Tight Rhythm")), "the preset does not load")
again:request_transport_speed(1.0, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(300000)
again:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(200000)
print(string.format("check preset-loaded %g|%g|%g|%d", value(restored, "Gain"), value(restored, "Oversample"),
                    value(restored, "Quality"), restored:signal_latency()))
close_session()
