-- Inserts the effect on a mono track fed by the Dummy backend's 1 kHz sine and checks what a
-- user of the host would see: the plug-in, its parameters, and the audio going through.
-- Prints one "CHECK" line per check and "RESULT PASS" or "RESULT FAIL" at the end.

local support = dofile (os.getenv ("KELVARIS_ARDOUR_SCRIPTS") .. "/support.lua")
local check = support.check
local base64_encode, base64_decode = support.base64_encode, support.base64_decode

local expected_names = {
  "Bypass", "Hold Spectrum", "Notes", "Harmonics", "MIDI Follow", "Root Note", "Mode", "Center", "Freq",
  "Output", "Freq Spread", "Stereo Spread", "Steepness", "Resonance", "Noise", "Note Grid", "Mix", "Bypass",
}

-- The effect's state block: magic 0x21324356 and the text length, little-endian, the XML
-- text and a zero byte.
local function effect_state_block (params, nodes)
  local xml = '<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS selectedNode="0">'
  for _, p in ipairs (params) do xml = xml .. string.format ('<PARAM id="%s" value="%s"/>', p[1], p[2]) end
  xml = xml .. "<Nodes>"
  for _, n in ipairs (nodes) do xml = xml .. string.format ('<Node index="%d" frequencyHz="%s" gainDb="%s"/>', n[1], n[2], n[3]) end
  xml = xml .. "</Nodes></PARAMETERS>"
  return string.pack ("<I4I4", 0x21324356, #xml) .. xml .. "\0"
end

-- A VST3 preset blob as the host stores it: "VST3", version 1, the class id, the offset of
-- the chunk list, the component data, then the list with its one "Comp" entry.
local function preset_chunk (class_id, component)
  return "VST3" .. string.pack ("<i4", 1) .. class_id .. string.pack ("<i8", 48 + #component)
         .. component .. "List" .. string.pack ("<i4", 1) .. "Comp" .. string.pack ("<i8i8", 48, #component)
end

-- The host's peak meter falls slowly after a drop: wait until it has settled.
local function peak_db (track)
  local last = -1000
  for _ = 1, 40 do
    ARDOUR.LuaAPI.usleep (250000)
    local level = track:peak_meter ():meter_level (0, ARDOUR.MeterType.MeterPeak)
    if math.abs (level - last) < 0.02 then return level end
    last = level
  end
  return last
end

local function run ()
  local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
  if not check (backend ~= nil, "Dummy backend") then return end
  -- Input c of n plays 1 kHz × 2^((c - floor (n / 2)) / 3): the middle one is 1 kHz.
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

  -- No input auto-connection: the session would connect the first input on its own, later.
  local tracks = Session:new_audio_track (1, 2, nil, 1, "Input", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false)
  local track = tracks:front ()
  track:input ():disconnect_all (nil)
  -- Count the backend's inputs by trying them one after the other.
  local port = track:input ():audio (0)
  local inputs = 0
  while inputs < 256 and port:connect ("system:capture_" .. (inputs + 1)) == 0 do
    port:disconnect_all ()
    inputs = inputs + 1
  end
  local sine = "system:capture_" .. (math.floor (inputs / 2) + 1)
  track:input ():disconnect_all (nil)
  check (port:connect (sine) == 0, "track fed by the backend's 1 kHz sine " .. sine)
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

  -- A parameter set by the host sticks ("Mix", index 16, to half; the host speaks in
  -- normalised values).
  ARDOUR.LuaAPI.set_processor_param (proc, 16, 0.5)
  ARDOUR.LuaAPI.usleep (200000)
  local mix = ARDOUR.LuaAPI.get_processor_param (proc, 16, true)
  check (math.abs (mix - 0.5) < 0.01, string.format ("Mix reads %.3f", mix))
  check (math.abs (peak_db (track) - dry) < 0.05, "still unchanged without nodes")

  -- Deactivated by the host, the audio passes as well.
  proc:deactivate ()
  check (math.abs (peak_db (track) - dry) < 0.05, "deactivated effect passes audio")
  proc:activate ()
  ARDOUR.LuaAPI.set_processor_param (proc, 16, 1.0)
  proc = nil
  plugin = nil
  return dry
end

-- The session saved with the effect, reopened with a state that holds a node at 1 kHz.
local function run_with_node (dry)
  local dir = os.getenv ("KELVARIS_SESSION_DIR")
  Session:save_state ("", false, false, false, false, false)
  close_session ()

  local file = dir .. "/kelvaris.ardour"
  local handle = io.open (file, "r")
  if not check (handle ~= nil, "saved session readable") then return end
  local text = handle:read ("a")
  handle:close ()

  local saved = base64_decode (text:match ("<chunk>(.-)</chunk>") or "")
  if not check (#saved > 48 and saved:sub (1, 4) == "VST3", "host stored the effect's state") then return end
  if not check (saved:find ("PARAMETERS", 1, true) ~= nil, "the stored state holds the effect's parameters") then return end

  local params = {
    { "bypass", 0 }, { "holdSpectrum", 0 }, { "noteSnap", 0 }, { "harmonicSnap", 0 }, { "midiFollow", 0 },
    { "rootNote", 0 }, { "mode", 0 }, { "centerTarget", 1 }, { "freqOffsetSemitones", 0 }, { "globalGainDb", 0 },
    { "freqSpread", 0 }, { "stereoSpreadCents", 0 }, { "steepness", 0 }, { "resonance", 0.55 }, { "noise", 0 },
    { "noteGridFilter", 0 }, { "mix", 1 },
  }
  local chunk = preset_chunk (saved:sub (9, 40), effect_state_block (params, { { 0, 1000, 0 } }))
  text = text:gsub ("<chunk>.-</chunk>", function () return "<chunk>" .. base64_encode (chunk) .. "</chunk>" end)
  -- The host also keeps every parameter's normalised value; steepness (the 13th) follows the block.
  local port = 0
  text = text:gsub ('(<Port id="%d+" value=")([^"]*)(")', function (a, v, b)
    port = port + 1
    return a .. (port == 13 and "0" or v) .. b
  end)
  handle = io.open (file, "w")
  handle:write (text)
  handle:close ()

  if not check (load_session (dir, "kelvaris") ~= nil, "session reopened") then return end
  local track = Session:route_by_name ("Input")
  local proc = track:nth_plugin (0)
  if not check (not proc:isnil (), "effect restored on the track") then return end

  local level = peak_db (track)
  check (math.abs (level - dry) < 0.5, string.format ("node at the sine's frequency: %.2f dBFS (dry %.2f)", level, dry))

  ARDOUR.LuaAPI.set_processor_param (proc, 9, 30.0 / 72.0) -- Output +6 dB of -24 .. 48
  level = peak_db (track)
  check (math.abs (level - (dry + 6)) < 0.5, string.format ("Output +6 dB: %.2f dBFS", level))

  ARDOUR.LuaAPI.set_processor_param (proc, 8, 60.0 / 96.0) -- Freq +12 of -48 .. 48: the node moves to 2 kHz
  level = peak_db (track)
  check (level < dry - 12, string.format ("node moved an octave away: %.2f dBFS", level))

  ARDOUR.LuaAPI.set_processor_param (proc, 16, 0.0) -- Mix 0: dry only
  level = peak_db (track)
  check (math.abs (level - dry) < 0.1, string.format ("Mix 0 is dry: %.2f dBFS", level))

  ARDOUR.LuaAPI.set_processor_param (proc, 16, 1.0)
  ARDOUR.LuaAPI.set_processor_param (proc, 0, 1.0) -- the effect's own Bypass
  level = peak_db (track)
  check (math.abs (level - dry) < 0.1, string.format ("Bypass on is dry: %.2f dBFS", level))
  proc = nil
end

local dry = run ()
if dry ~= nil and Session then run_with_node (dry) end
if Session then close_session () end
support.print_result ()
