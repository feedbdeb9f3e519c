-- Ardour's first start in a fresh home: it looks through its plug-in
-- folders and notes the VST 3 bundles there for its scanner.
AudioEngine:set_backend("None (Dummy)", "", "")
assert(create_session(arg[1], "discover", 48000), "no session")
close_session()
