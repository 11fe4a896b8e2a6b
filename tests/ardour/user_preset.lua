-- A user preset of the effect, saved, then chosen again after the knobs moved, as in the host's
-- plug-in window. The host holds a lock over the plug-in while it loads the preset and takes
-- it again when the plug-in says that its parameter values changed: told from inside the load,
-- the host waits on itself and load_preset never returns (the runner's time limit ends it).
-- Prints one "CHECK" line per check and "RESULT PASS" or "RESULT FAIL" at the end.

local support = dofile (os.getenv ("KELVARIS_ARDOUR_SCRIPTS") .. "/support.lua")
local check = support.check

-- Knobs by the host's index, which sets and reads normalised values, and by the effect's
-- parameter ID with the raw value that its state stores.
local preset_knobs = {
  { index = 6, id = "mode", normalised = 0.5, raw = 2 },             -- Minor
  { index = 9, id = "globalGainDb", normalised = 30 / 72, raw = 6 }, -- Output +6 dB
  { index = 16, id = "mix", normalised = 0.25, raw = 0.25 },
}
local other_knobs = {
  { index = 6, id = "mode", normalised = 0.25, raw = 1 },            -- Major
  { index = 9, id = "globalGainDb", normalised = 18 / 72, raw = -6 }, -- Output -6 dB
  { index = 16, id = "mix", normalised = 0.5, raw = 0.5 },
}

local function knobs_text (proc, knobs)
  local text = ""
  for _, knob in ipairs (knobs) do
    text = text .. string.format (" %s %.4f", knob.id, ARDOUR.LuaAPI.get_processor_param (proc, knob.index, true))
  end
  return text
end

local function knobs_read (proc, knobs)
  for _, knob in ipairs (knobs) do
    if math.abs (ARDOUR.LuaAPI.get_processor_param (proc, knob.index, true) - knob.normalised) > 1e-4 then
      return false
    end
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

-- The effect's state as the host stores it in the saved session: the VST3 preset form, the
-- same bytes as the host's Save Preset writes.
local function stored_effect_state (dir)
  Session:save_state ("", false, false, false, false, false)
  local handle = io.open (dir .. "/kelvaris.ardour", "r")
  if not handle then return nil end
  local text = handle:read ("a")
  handle:close ()
  local state = support.base64_decode (text:match ("<chunk>(.-)</chunk>") or "")
  if #state <= 48 or state:sub (1, 4) ~= "VST3" then return nil end
  return state
end

local function holds (state, knobs)
  for _, knob in ipairs (knobs) do
    local stored = tonumber (state:match ('<PARAM id="' .. knob.id .. '" value="([^"]*)"'))
    if stored == nil or math.abs (stored - knob.raw) > 1e-4 then return false end
  end
  return true
end

-- The host hands knob changes to the effect with the audio it processes, when it gets to it:
-- the knobs are set once the effect's stored state holds them (at most about ten seconds).
local function set_knobs (proc, dir, knobs)
  for _, knob in ipairs (knobs) do ARDOUR.LuaAPI.set_processor_param (proc, knob.index, knob.normalised) end
  for _ = 1, 20 do
    ARDOUR.LuaAPI.wait_for_process_callback (2, 500)
    local state = stored_effect_state (dir)
    if state ~= nil and holds (state, knobs) then return state end
  end
  return nil
end

-- Written where the host keeps the effect's user presets, under the name given.
local function save_user_preset (state, name)
  local folder = os.getenv ("HOME") .. "/.vst3/presets/Kelvaris-Music/Kelvaris-LUM"
  os.execute ("mkdir -p '" .. folder .. "'")
  local handle = io.open (folder .. "/" .. name .. ".vstpreset", "wb")
  if not handle then return false end
  handle:write (state)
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

  local state = set_knobs (proc, dir, preset_knobs)
  if not check (state ~= nil, "the effect's stored state holds the knobs set for the preset") then return end
  if not check (save_user_preset (state, "Louder"), "user preset saved") then return end
  check (set_knobs (proc, dir, other_knobs) ~= nil and knobs_read (proc, other_knobs),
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
