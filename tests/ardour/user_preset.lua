-- A user preset of the effect, saved, then chosen again after the knobs moved, as in the host's
-- plug-in window. The host holds a lock over the plug-in while it loads the preset and takes
-- it again when the plug-in says that its parameter values changed: told from inside the load,
-- the host waits on itself and load_preset never returns (the runner's time limit ends it).
-- Prints one "CHECK" line per check and "RESULT PASS" or "RESULT FAIL" at the end.

local support = dofile (os.getenv ("KELVARIS_ARDOUR_SCRIPTS") .. "/support.lua")
local check = support.check

-- Parameters by the host's index, set and read as normalised values.
local MODE, OUTPUT, MIX = 6, 9, 16
local preset_knobs = { [MODE] = 0.5, [OUTPUT] = 30 / 72, [MIX] = 0.25 } -- Minor, +6 dB, a quarter wet
local other_knobs = { [MODE] = 0, [OUTPUT] = 24 / 72, [MIX] = 1 }

-- The host hands parameter changes to the effect with the audio it processes next: wait for
-- that, so that a state saved afterwards holds them.
local function set_knobs (proc, knobs)
  for index, value in pairs (knobs) do ARDOUR.LuaAPI.set_processor_param (proc, index, value) end
  return ARDOUR.LuaAPI.wait_for_process_callback (4, 2000)
end

local function knobs_text (proc, knobs)
  local text = ""
  for index, _ in pairs (knobs) do
    text = text .. string.format (" %d:%.4f", index, ARDOUR.LuaAPI.get_processor_param (proc, index, true))
  end
  return text
end

local function knobs_read (proc, knobs)
  for index, value in pairs (knobs) do
    if math.abs (ARDOUR.LuaAPI.get_processor_param (proc, index, true) - value) > 1e-4 then return false end
  end
  return true
end

-- The host learns the values of a loaded state from the plug-in's notice, which may come a
-- moment after the load has returned: wait for it, at most two seconds.
local function knobs_read_soon (proc, knobs)
  for _ = 1, 40 do
    if knobs_read (proc, knobs) then return true end
    ARDOUR.LuaAPI.usleep (50000)
  end
  return knobs_read (proc, knobs)
end

-- The host stores an effect in its session as it saves a user preset: the VST3 preset form of
-- the effect's state. Taken from the saved session, it goes where the host keeps the effect's
-- user presets, under the name given.
local function save_user_preset (dir, name)
  Session:save_state ("", false, false, false, false, false)
  local handle = io.open (dir .. "/kelvaris.ardour", "r")
  if not handle then return false end
  local text = handle:read ("a")
  handle:close ()

  local preset = support.base64_decode (text:match ("<chunk>(.-)</chunk>") or "")
  if #preset <= 48 or preset:sub (1, 4) ~= "VST3" then return false end

  local folder = os.getenv ("HOME") .. "/.vst3/presets/Kelvaris-Music/Kelvaris-LUM"
  os.execute ("mkdir -p '" .. folder .. "'")
  handle = io.open (folder .. "/" .. name .. ".vstpreset", "wb")
  if not handle then return false end
  handle:write (preset)
  handle:close ()
  return true
end

local function run ()
  local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
  if not check (backend ~= nil, "Dummy backend") then return end
  backend:set_sample_rate (48000)
  backend:set_buffer_size (512)
  if not check (AudioEngine:start (false) == 0, "engine starts") then return end

  local dir = os.getenv ("KELVARIS_SESSION_DIR")
  if not check (create_session (dir, "kelvaris", 48000) ~= nil, "session created") then return end
  local tracks = Session:new_audio_track (1, 2, nil, 1, "Input", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false)
  local proc = ARDOUR.LuaAPI.new_plugin (Session, "Kelvaris-LUM", ARDOUR.PluginType.VST3, "")
  if not check (not proc:isnil (), "plug-in instantiated") then return end
  check (tracks:front ():add_processor_by_index (proc, 0, nil, true) == 0, "inserted on a track")
  local plugin = proc:to_insert ():plugin (0)

  check (set_knobs (proc, preset_knobs), "knobs set for the preset")
  if not check (save_user_preset (dir, "Louder"), "user preset saved") then return end
  check (set_knobs (proc, other_knobs) and knobs_read (proc, other_knobs),
         "knobs moved away from the preset:" .. knobs_text (proc, other_knobs))

  local preset = plugin:preset_by_label ("Louder")
  if not check (preset ~= nil and preset.user, "the host lists the user preset") then return end
  check (plugin:load_preset (preset), "load_preset returned and loaded the preset")
  check (knobs_read_soon (proc, preset_knobs),
         "the host reads the preset's values:" .. knobs_text (proc, preset_knobs))
end

run ()
if Session then close_session () end
support.print_result ()
