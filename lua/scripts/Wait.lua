-- The wait helpers for Lua coroutines, run by lua::RegisterWaitFunctions (not through the script reader).
-- A coroutine that waits is run by a host routine on the runner component from then on: the routine waits as
-- asked, then resumes the coroutine, until it ends or is stopped.
--   WaitForSeconds(s)    s seconds of scaled time
--   WaitForFixedUpdate() the next fixed step
--   WaitForEndOfFrame()  the end-of-frame phase
--   Yield(x)             one frame for nil or a number; until it is done for an asynchronous operation; until
--                        it ends for a coroutine started by WrapLuaCoroutine
--   WrapLuaCoroutine(f)  runs f as a coroutine now (up to its first wait) and returns the coroutine
--   StopCoroutine(co)    stops a coroutine the host runs (it is not resumed again)
local host = ...
local adopt, start, stop = host.adopt, host.start, host.stop

local create, running, yield = coroutine.create, coroutine.running, coroutine.yield
local error, setmetatable, type = error, setmetatable, type

local SECONDS, FIXED, ENDFRAME, YIELD = 1, 2, 3, 4
local driven = setmetatable({}, {__mode = "k"})

local function wait(name, kind, arg)
    local co = running()
    if co == nil then error(name .. " can only be used inside a coroutine", 3) end
    if driven[co] then return yield(kind, arg) end
    driven[co] = true
    adopt(co, kind, arg)
    return yield()
end

function WaitForSeconds(seconds)
    if type(seconds) ~= "number" then error("WaitForSeconds takes a number of seconds", 2) end
    return wait("WaitForSeconds", SECONDS, seconds)
end

function WaitForFixedUpdate()
    return wait("WaitForFixedUpdate", FIXED, nil)
end

function WaitForEndOfFrame()
    return wait("WaitForEndOfFrame", ENDFRAME, nil)
end

function Yield(x)
    return wait("Yield", YIELD, x)
end

function WrapLuaCoroutine(func)
    if type(func) ~= "function" then error("WrapLuaCoroutine takes a function", 2) end
    local co = create(func)
    driven[co] = true
    start(co)
    return co
end

function StopCoroutine(co)
    if type(co) ~= "thread" then error("StopCoroutine takes a coroutine", 2) end
    stop(co)
end
