-- The binding layer's bootstrap script, run by State.Start through the script reader (this copy is built into
-- the binary for readers that do not have it). It defines the events the per-frame looper raises:
--   UpdateBeat(deltaTime, unscaledDeltaTime)   every frame
--   LateUpdateBeat()                           every frame, after the frame's updates
--   FixedUpdateBeat(fixedDeltaTime)            every fixed step
-- Scripts add handlers with event:Add(func[, obj]) (called as func(obj, ...) when obj is given) and take
-- them out with event:Remove(func[, obj]), which removes the most recently added equal handler. Handlers
-- run in the order added; one added while the event runs starts with the next raise, one removed while it
-- runs is not called again. An error in a handler is logged with its traceback and the other handlers
-- still run; a handler that keeps failing with the same error (every frame, say) is logged in full once, then
-- counted: one line a second at most, with the count and the latest message.
local host = ...
local log = host.log
local now = host.now or os.clock

local error, select, setmetatable, tostring, type = error, select, setmetatable, tostring, type
local xpcall = xpcall
local traceback = debug.traceback
local format, find, gsub, sub = string.format, string.find, string.gsub, string.sub

local NONE = {}  -- "no object" in the handler lists (nil would leave holes)

local Event = {}
Event.__index = Event

local function newEvent(name)
    return setmetatable({name = name, funcs = {}, objs = {}, n = 0, busy = 0, dirty = false}, Event)
end

function Event:Add(func, obj)
    if type(func) ~= "function" then
        error("event '" .. self.name .. "': Add takes a function, got " .. type(func), 2)
    end
    local n = self.n + 1
    self.funcs[n] = func
    self.objs[n] = obj == nil and NONE or obj
    self.n = n
end

local function compact(self)
    local funcs, objs, j = self.funcs, self.objs, 0
    for i = 1, self.n do
        local f = funcs[i]
        if f then
            j = j + 1
            funcs[j], objs[j] = f, objs[i]
        end
    end
    for i = j + 1, self.n do funcs[i], objs[i] = nil, nil end
    self.n = j
    self.dirty = false
end

function Event:Remove(func, obj)
    local funcs, objs = self.funcs, self.objs
    local o = obj == nil and NONE or obj
    for i = self.n, 1, -1 do
        if funcs[i] == func and objs[i] == o then
            funcs[i] = false
            self.dirty = true
            if self.busy == 0 then compact(self) end
            return true
        end
    end
    return false
end

function Event:Count()
    local c = 0
    for i = 1, self.n do
        if self.funcs[i] then c = c + 1 end
    end
    return c
end

function Event:Clear()
    for i = 1, self.n do self.funcs[i] = false end
    self.dirty = true
    if self.busy == 0 then compact(self) end
end

-- The handler running now, so that after an error the raise goes on with the next one. Nested raises save and
-- restore it.
local cursor = 0

-- Calls the handlers from `from` to `limit`. One protected call per raise, not per handler, keeps the loop
-- plain Lua that the compiler can trace; the forms for up to four arguments pass them without a vararg copy
-- per handler.
local function run0(self, from, limit)
    local funcs, objs = self.funcs, self.objs
    for i = from, limit do
        local f = funcs[i]
        if f then
            cursor = i
            local o = objs[i]
            if o == NONE then f() else f(o) end
        end
    end
end
local function run1(self, from, limit, a)
    local funcs, objs = self.funcs, self.objs
    for i = from, limit do
        local f = funcs[i]
        if f then
            cursor = i
            local o = objs[i]
            if o == NONE then f(a) else f(o, a) end
        end
    end
end
local function run2(self, from, limit, a, b)
    local funcs, objs = self.funcs, self.objs
    for i = from, limit do
        local f = funcs[i]
        if f then
            cursor = i
            local o = objs[i]
            if o == NONE then f(a, b) else f(o, a, b) end
        end
    end
end
local function run3(self, from, limit, a, b, c)
    local funcs, objs = self.funcs, self.objs
    for i = from, limit do
        local f = funcs[i]
        if f then
            cursor = i
            local o = objs[i]
            if o == NONE then f(a, b, c) else f(o, a, b, c) end
        end
    end
end
local function run4(self, from, limit, a, b, c, d)
    local funcs, objs = self.funcs, self.objs
    for i = from, limit do
        local f = funcs[i]
        if f then
            cursor = i
            local o = objs[i]
            if o == NONE then f(a, b, c, d) else f(o, a, b, c, d) end
        end
    end
end
local function runN(self, from, limit, ...)
    local funcs, objs = self.funcs, self.objs
    for i = from, limit do
        local f = funcs[i]
        if f then
            cursor = i
            local o = objs[i]
            if o == NONE then f(...) else f(o, ...) end
        end
    end
end
local runs = {[0] = run0, run1, run2, run3, run4}

-- The errors of each handler (function, object) that has failed. An error is the same as an earlier one when
-- its message, with every number left out, is: the first of each kind is logged with its traceback (up to
-- `distinctKinds` kinds a handler), the same again is counted in the handler's record and reported when a
-- second has passed since the record's last line. Records with counted errors wait in `pending`, so that the
-- count is reported also once the handler stops failing.
local failures = setmetatable({}, {__mode = "k"})  -- func -> obj -> record
local pending = {}
local distinctKinds = 8

local function report(r, t)
    log(0, format("error in a handler of '%s' again: %d more time%s in %.1f s, the latest: %s", r.event,
        r.count, r.count == 1 and "" or "s", t - r.at, r.latest))
    r.count = 0
    r.at = t
end

local function flush(t)
    local j = 0
    for i = 1, #pending do
        local r = pending[i]
        pending[i] = nil
        if r.count > 0 then
            if t - r.at >= 1 then
                report(r, t)
            else
                j = j + 1
                pending[j] = r
            end
        end
    end
end

local function failed(self, i, err)
    local f, o = self.funcs[i], self.objs[i]
    local text = tostring(err)
    local cut = find(text, "\nstack traceback:", 1, true)
    local message = cut and sub(text, 1, cut - 1) or text
    local t = now()
    -- A handler removed while it ran is no longer known by its function: its error is logged as it is.
    local r
    if f then
        local byObj = failures[f]
        if byObj == nil then
            byObj = setmetatable({}, {__mode = "k"})
            failures[f] = byObj
        end
        r = byObj[o]
        if r == nil then
            r = {event = self.name, count = 0, at = t, latest = "", kinds = {}, nkinds = 0}
            byObj[o] = r
        end
    end
    local kind = gsub(message, "%d+", "#")
    if r == nil or (not r.kinds[kind] and r.nkinds < distinctKinds) then
        if r ~= nil then
            r.kinds[kind] = true
            r.nkinds = r.nkinds + 1
            if r.count > 0 then report(r, t) end
            r.at = t
        end
        log(0, "error in a handler of '" .. self.name .. "': " .. text)
        return
    end
    r.latest = message
    if r.count == 0 then pending[#pending + 1] = r end
    r.count = r.count + 1
    if t - r.at >= 1 then report(r, t) end
end

-- Raises the event: every handler present when the raise starts, in order; an error in one is logged (or
-- counted, above) and the next one runs.
function Event:Raise(...)
    local limit = self.n
    if limit == 0 then return end
    local saved = cursor
    local run = runs[select("#", ...)] or runN
    self.busy = self.busy + 1
    local from = 1
    while true do
        local ok, err = xpcall(run, traceback, self, from, limit, ...)
        if ok then break end
        failed(self, cursor, err)
        from = cursor + 1
        if from > limit then break end
    end
    cursor = saved
    self.busy = self.busy - 1
    if self.busy == 0 and self.dirty then compact(self) end
    if pending[1] ~= nil then flush(now()) end
end
Event.__call = Event.Raise

-- More events of the same kind: getmetatable(UpdateBeat).New(name).
Event.New = newEvent

UpdateBeat = newEvent("UpdateBeat")
LateUpdateBeat = newEvent("LateUpdateBeat")
FixedUpdateBeat = newEvent("FixedUpdateBeat")
