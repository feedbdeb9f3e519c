-- The cabinet file in a headless Ardour session: a stereo track with a sine
-- (Ardour's SinGen) into the LV2 plug-in. "make" builds the session, the
-- Cabinet control set to User and Cabinet Normalize to Off while the
-- transport rolls, and saves it; "play" loads the session, rolls, and saves
-- it again. Each prints "level DB", the track's peak after the plug-in.
--
--   ardour7-lua cabinet.lua SESSION_FOLDER make|play
local folder, phase = arg[1], arg[2]
AudioEngine:set_backend("None (Dummy)", "", "")

local function controls_of(plugin)
  local controls, n = {}, 0
  for i = 0, plugin:parameter_count() - 1 do
    if plugin:parameter_is_control(i) then
      controls[plugin:parameter_label(i)] = n
      n = n + 1
    end
  end
  return controls
end

local function roll(session, seconds)
  session:request_transport_speed(1.0, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(math.floor(seconds * 1000000))
end

local function stop(session, track)
  print(string.format("level %.2f", track:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak)))
  session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(200000)
  session:save_state("", false, false, false, false, false)
  close_session()
end

if phase == "make" then
  local session = create_session(folder, "cabinet", 48000)
  assert(session, "no session")
  local track = session:new_audio_track(2, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, true):front()
  local tone = ARDOUR.LuaAPI.new_luaproc(session, "SinGen")
  assert(not tone:isnil(), "no SinGen")
  assert(track:add_processor_by_index(tone, 0, nil, true) == 0, "the sine is not added")
  local processor = ARDOUR.LuaAPI.new_plugin(session, "urn:brumhold:preamp", ARDOUR.PluginType.LV2, "")
  assert(not processor:isnil(), "the plug-in is not found")
  assert(track:add_processor_by_index(processor, 1, nil, true) == 0, "the plug-in is not added")
  local controls = controls_of(processor:to_insert():plugin(0))
  roll(session, 0.3)
  ARDOUR.LuaAPI.set_processor_param(processor, controls["Cabinet"], 5)
  ARDOUR.LuaAPI.set_processor_param(processor, controls["Cabinet Normalize"], 0)
  ARDOUR.LuaAPI.usleep(700000)
  stop(session, track)
else
  local session = load_session(folder, "cabinet")
  assert(session, "the session does not load")
  local track = session:route_by_name("Guitar")
  roll(session, 1.0)
  stop(session, track)
end
