-- Inserts the effect on a mono track fed by the Dummy backend's 1 kHz sine and checks what a
-- user of the host would see: the plug-in, its parameters, and the audio going through.
-- Prints one "CHECK" line per check and "RESULT PASS" or "RESULT FAIL" at the end.

local failures = 0

local function check (ok, what)
  print ((ok and "CHECK ok   " or "CHECK FAIL ") .. what)
  if not ok then failures = failures + 1 end
  return ok
end

local expected_names = {
  "Bypass", "Hold Spectrum", "Notes", "Harmonics", "MIDI Follow", "Root Note", "Mode", "Center", "Freq",
  "Output", "Freq Spread", "Stereo Spread", "Steepness", "Resonance", "Noise", "Note Grid", "Mix", "Bypass",
}

local function peak_db (track)
  ARDOUR.LuaAPI.usleep (600000)
  return track:peak_meter ():meter_level (0, ARDOUR.MeterType.MeterPeak)
end

local function run ()
  local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
  if not check (backend ~= nil, "Dummy backend") then return end
  backend:set_device_name ("Sine Wave 1K, 1/3 Oct")
  backend:set_sample_rate (48000)
  backend:set_buffer_size (512)
  if not check (AudioEngine:start (false) == 0, "engine starts") then return end

  local dir = os.getenv ("KELVARIS_SESSION_DIR")
  if not check (create_session (dir, "kelvaris", 48000) ~= nil, "session created") then return end

  local info = ARDOUR.LuaAPI.new_plugin_info ("Kelvaris-LUM", ARDOUR.PluginType.VST3)
  if check (not info:isnil (), "plug-in found by name") then
    check (info.creator == "Kelvaris-Music", "vendor " .. tostring (info.creator))
    check (tostring (info.category):find ("Fx") ~= nil, "category " .. tostring (info.category))
  end

  local tracks = Session:new_audio_track (1, 2, nil, 1, "Input", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local track = tracks:front ()
  track:input ():disconnect_all (nil)
  check (track:input ():audio (0):connect ("system:capture_1") == 0, "track fed by the backend's sine")
  track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
  local dry = peak_db (track)
  check (dry > -30 and dry < 0, string.format ("dry level %.2f dBFS", dry))

  local proc = ARDOUR.LuaAPI.new_plugin (Session, "Kelvaris-LUM", ARDOUR.PluginType.VST3, "")
  if not check (not proc:isnil (), "plug-in instantiated") then return end
  check (track:add_processor_by_index (proc, 0, nil, true) == 0, "inserted on the track")

  local plugin = proc:to_insert ():plugin (0)
  check (plugin:name () == "Kelvaris-LUM", "name " .. plugin:name ())
  check (plugin:parameter_count () == #expected_names, "parameter count " .. plugin:parameter_count ())
  for i = 1, math.min (#expected_names, plugin:parameter_count ()) do
    local label = plugin:parameter_label (i - 1)
    check (label == expected_names[i], string.format ("parameter %d is %s", i - 1, label))
  end

  -- Without nodes the effect leaves the audio as it came.
  local wet = peak_db (track)
  check (math.abs (wet - dry) < 0.05, string.format ("level through the effect %.2f dBFS (dry %.2f)", wet, dry))

  -- A parameter set by the host sticks ("Mix", index 16, to half).
  ARDOUR.LuaAPI.set_processor_param (proc, 16, 0.5)
  ARDOUR.LuaAPI.usleep (200000)
  local mix = ARDOUR.LuaAPI.get_processor_param (proc, 16, true)
  check (math.abs (mix - 0.5) < 0.01, string.format ("Mix reads %.3f", mix))
  check (math.abs (peak_db (track) - dry) < 0.05, "still unchanged without nodes")

  -- Deactivated by the host, the audio passes as well.
  proc:deactivate ()
  check (math.abs (peak_db (track) - dry) < 0.05, "deactivated effect passes audio")
  proc:activate ()
  track:remove_processor (proc, nil, true)
  proc = nil
  plugin = nil
end

run ()
if Session then close_session () end
print (failures == 0 and "RESULT PASS" or "RESULT FAIL")
