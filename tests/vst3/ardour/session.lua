-- A headless Ardour session with the plug-in on a stereo track: added by
-- name as a VST 3 plug-in, its parameters listed, two of them set while the
-- transport rolls, the session saved, closed and loaded again, then a
-- factory preset chosen from Ardour's preset list. Prints one
-- "check NAME VALUE" line per fact the driver compares.
local folder = arg[1]
AudioEngine:set_backend("None (Dummy)", "", "")
local session = create_session(folder, "vst3", 48000)
assert(session, "no session")
local track = session:new_audio_track(2, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()
local processor = ARDOUR.LuaAPI.new_plugin(session, "Brumhold (Guitar Preamp)", ARDOUR.PluginType.VST3, "")
assert(not processor:isnil(), "the plug-in is not found")
assert(track:add_processor_by_index(processor, 0, nil, true) == 0, "the plug-in is not added")
local insert = processor:to_insert()
local plugin = insert:plugin(0)
local ok = false
print("check maker " .. plugin:maker())
print("check parameters " .. plugin:parameter_count())
for i = 0, plugin:parameter_count() - 1 do
  local _, descriptor = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
  print(string.format("check parameter%d %s|%g|%g|%g|%s", i, plugin:parameter_label(i),
                      ARDOUR.LuaAPI.get_plugin_insert_param(insert, i, ok), descriptor[2].lower,
                      descriptor[2].upper, tostring(descriptor[2].toggled)))
end
print("check latency " .. insert:signal_latency())
ARDOUR.LuaAPI.set_plugin_insert_param(insert, 9, 1)    -- Oversample 2x
ARDOUR.LuaAPI.set_plugin_insert_param(insert, 2, 0.3)  -- Gain
session:request_transport_speed(1.0, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(500000)
session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(200000)
-- Reading the values brings them to the controller on Ardour's thread,
-- which is when the plug-in tells Ardour the latency changed.
print(string.format("check set %g|%g", ARDOUR.LuaAPI.get_plugin_insert_param(insert, 2, ok),
                    ARDOUR.LuaAPI.get_plugin_insert_param(insert, 9, ok)))
ARDOUR.LuaAPI.usleep(200000)
print("check latency-after " .. insert:signal_latency())
session:save_state("", false, false, false, false, false)
close_session()

local again = load_session(folder, "vst3")
assert(again, "the session does not load")
local restored = again:route_by_name("Guitar"):nth_plugin(0):to_insert()
print(string.format("check restored %g|%g|%d", ARDOUR.LuaAPI.get_plugin_insert_param(restored, 2, ok),
                    ARDOUR.LuaAPI.get_plugin_insert_param(restored, 9, ok), restored:signal_latency()))

-- The factory presets in Ardour's preset list, one chosen, then a knob
-- turned as a player would (Ardour hears of the preset's values then).
local preamp = restored:plugin(0)
print(string.format("check presets %s|%s|%s", tostring(preamp:preset_by_label("Glass Clean") ~= nil),
                    tostring(preamp:preset_by_label("Modern Metal") ~= nil),
                    tostring(preamp:preset_by_label("No Such Preset") ~= nil)))
print("check preset-load " .. tostring(preamp:load_preset(preamp:preset_by_label("Lead"))))
ARDOUR.LuaAPI.set_plugin_insert_param(restored, 8, 2)  -- Output +2 dB
ARDOUR.LuaAPI.usleep(200000)
print(string.format("check preset-values %g|%g|%s", ARDOUR.LuaAPI.get_plugin_insert_param(restored, 8, ok),
                    ARDOUR.LuaAPI.get_plugin_insert_param(restored, 2, ok), preamp:last_preset().label))
close_session()
