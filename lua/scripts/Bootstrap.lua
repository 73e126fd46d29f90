-- The binding layer's bootstrap script, run by State.Start through the script reader (this copy is built into
-- the binary for readers that do not have it). It defines the events the per-frame looper raises:
--   UpdateBeat(deltaTime, unscaledDeltaTime)   every frame
--   LateUpdateBeat()                           every frame, after the frame's updates
--   FixedUpdateBeat(fixedDeltaTime)            every fixed step
-- Scripts add handlers with event:Add(func[, obj]) (called as func(obj, ...) when obj is given) and take
-- them out with event:Remove(func[, obj]), which removes the most recently added equal handler. Handlers
-- run in the order added; one added while the event runs starts with the next raise, one removed while it
-- runs is not called again. An error in a handler is logged with its traceback and the other handlers
-- still run.
local host = ...
local log = host.log

local error, select, setmetatable, tostring, type = error, select, setmetatable, tostring, type
local xpcall = xpcall
local traceback = debug.traceback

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

-- Raises the event: every handler present when the raise starts, in order; an error in one is logged and
-- the next one runs.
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
        log(0, "error in a handler of '" .. self.name .. "': " .. tostring(err))
        from = cursor + 1
        if from > limit then break end
    end
    cursor = saved
    self.busy = self.busy - 1
    if self.busy == 0 and self.dirty then compact(self) end
end
Event.__call = Event.Raise

-- More events of the same kind: getmetatable(UpdateBeat).New(name).
Event.New = newEvent

UpdateBeat = newEvent("UpdateBeat")
LateUpdateBeat = newEvent("LateUpdateBeat")
FixedUpdateBeat = newEvent("FixedUpdateBeat")
