-- A headless Ardour start in the home it is given: it looks through its
-- plug-in folders (noting new VST 2 and VST 3 files in its scan log for its
-- scanners) and lists the plug-ins it knows. Prints its Linux VST2 path and
-- one "plugin TYPE PATH" line for each Brumhold plug-in.
AudioEngine:set_backend("None (Dummy)", "", "")
assert(create_session(arg[1], "plugins", 48000), "no session")
print("lxvst-path " .. ARDOUR.config():get_plugin_path_lxvst())
local types = {[ARDOUR.PluginType.LV2] = "LV2", [ARDOUR.PluginType.LXVST] = "VST2", [ARDOUR.PluginType.VST3] = "VST3"}
for info in ARDOUR.LuaAPI.list_plugins():iter() do
  if info.name == "Brumhold (Guitar Preamp)" then
    print("plugin " .. (types[info.type] or tostring(info.type)) .. " " .. info.path)
  end
end
close_session()
