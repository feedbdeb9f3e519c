-- The player's IR in a headless Ardour session: a stereo track with a sine
-- (Ardour's SinGen) into the VST 3 plug-in. "make" builds the session with
-- Cabinet set to User and Cabinet Normalize to Off, no IR loaded; "preset"
-- loads the session and chooses the preset PRESET from Ardour's preset list;
-- "play" loads the session as it is. Each then rolls, prints "level DB" (the
-- track's highest peak after the plug-in), and saves the session.
--
--   ardour7-lua cabinet.lua SESSION_FOLDER make|preset|play [PRESET]
local folder, phase, label = arg[1], arg[2], arg[3]
AudioEngine:set_backend("None (Dummy)", "", "")

local session, track
if phase == "make" then
  session = create_session(folder, "cabinet", 48000)
  assert(session, "no session")
  track = session:new_audio_track(2, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order,
                                  ARDOUR.TrackMode.Normal, true):front()
  local tone = ARDOUR.LuaAPI.new_luaproc(session, "SinGen")
  assert(not tone:isnil(), "no SinGen")
  assert(track:add_processor_by_index(tone, 0, nil, true) == 0, "the sine is not added")
  local processor = ARDOUR.LuaAPI.new_plugin(session, "Brumhold (Guitar Preamp)", ARDOUR.PluginType.VST3, "")
  assert(not processor:isnil(), "the plug-in is not found")
  assert(track:add_processor_by_index(processor, 1, nil, true) == 0, "the plug-in is not added")
  local insert = processor:to_insert()
  ARDOUR.LuaAPI.set_plugin_insert_param(insert, 15, 5)  -- Cabinet: User
  ARDOUR.LuaAPI.set_plugin_insert_param(insert, 18, 0)  -- Cabinet Normalize: Off
else
  session = load_session(folder, "cabinet")
  assert(session, "the session does not load")
  track = session:route_by_name("Guitar")
  if phase == "preset" then
    local plugin = track:nth_plugin(1):to_insert():plugin(0)
    local preset = plugin:preset_by_label(label)
    assert(preset, "no preset " .. tostring(label) .. " in Ardour's list")
    assert(plugin:load_preset(preset), "the preset does not load")
  end
end

-- The highest peak from when the plug-in has played its state for a while:
-- a meter that falls back slowly would still show what played before the
-- preset took over.
session:request_transport_speed(1.0, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(500000)
track:peak_meter():reset_max()
ARDOUR.LuaAPI.usleep(500000)
print(string.format("level %.2f", track:peak_meter():meter_level(0, ARDOUR.MeterType.MeterMaxPeak)))
session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(200000)
session:save_state("", false, false, false, false, false)
close_session()
