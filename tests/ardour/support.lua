-- Shared by the session scripts: checks that print as they go, and the base64 of the states
-- that the host stores in its session file. Loaded with dofile from the scripts' folder.
local support = {}

local failures = 0

-- Flushed at once: when the host hangs, the runner's time limit ends it, and the checks made
-- until then must still be seen.
function support.check (ok, what)
  print ((ok and "CHECK ok   " or "CHECK FAIL ") .. what)
  io.stdout:flush ()
  if not ok then failures = failures + 1 end
  return ok
end

function support.print_result ()
  print (failures == 0 and "RESULT PASS" or "RESULT FAIL")
end

local b64chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"

function support.base64_encode (data)
  return ((data:gsub (".", function (x)
    local r, b = "", x:byte ()
    for i = 8, 1, -1 do r = r .. (b % 2 ^ i - b % 2 ^ (i - 1) > 0 and "1" or "0") end
    return r
  end) .. "0000"):gsub ("%d%d%d?%d?%d?%d?", function (x)
    if #x < 6 then return "" end
    local c = 0
    for i = 1, 6 do c = c + (x:sub (i, i) == "1" and 2 ^ (6 - i) or 0) end
    return b64chars:sub (c + 1, c + 1)
  end) .. ({ "", "==", "=" })[#data % 3 + 1])
end

function support.base64_decode (data)
  data = data:gsub ("[^" .. b64chars .. "=]", "")
  return (data:gsub (".", function (x)
    if x == "=" then return "" end
    local r, f = "", (b64chars:find (x, 1, true) - 1)
    for i = 6, 1, -1 do r = r .. (f % 2 ^ i - f % 2 ^ (i - 1) > 0 and "1" or "0") end
    return r
  end):gsub ("%d%d%d?%d?%d?%d?%d?%d?", function (x)
    if #x ~= 8 then return "" end
    local c = 0
    for i = 1, 8 do c = c + (x:sub (i, i) == "1" and 2 ^ (8 - i) or 0) end
    return string.char (c)
  end))
end

return support
