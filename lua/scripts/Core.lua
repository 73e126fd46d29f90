-- The binding layer's own library, run once when a state is made (not through the script reader).
-- It receives the layer's C functions and returns the functions the C++ side uses to build class tables.
--
-- Host objects are LuaJIT FFI values of a small struct type {slot, generation} per bound class, so that an
-- engine object that has been destroyed can compare equal to nil (`obj == nil` reaches __eq for FFI values,
-- never for plain userdata).
local host = ...
local ffi = require("ffi")

local error, rawequal, rawget, setmetatable = error, rawequal, rawget, setmetatable
local tostring, type = tostring, type
local select, concat = select, table.concat
local alive, isnull = host.alive, host.isnull

-- Two host objects are equal when they are the same value, or when both are "null": nil, a destroyed engine
-- object or a released handle.
local function null(x)
    if rawequal(x, nil) then return true end
    return alive(x) == false
end
local function eq(a, b)
    if rawequal(a, b) then return true end
    return null(a) and null(b)
end

local function missing(c, k)
    return "field or property '" .. tostring(k) .. "' does not exist on " .. c.name
end
local function readOnly(c, k)
    return "property '" .. tostring(k) .. "' of " .. c.name .. " is read-only"
end

local handleDecl = "struct { uint32_t __gh_slot; uint32_t __gh_gen; }"

-- A class record: the public class table (static functions, constructors, enumerations, and the instance
-- functions for `Class.Method(obj, ...)`), the instance tables (methods, property getters and setters, the
-- indexer and length in `spec`), each chained to the base class's, and the FFI type of its handles.
local function newclass(name, base)
    local c = {
        name = name, cls = {}, methods = {}, getters = {}, setters = {}, spec = {},
        sgetters = {}, ssetters = {},
    }
    if base ~= nil then
        setmetatable(c.methods, {__index = base.methods})
        setmetatable(c.getters, {__index = base.getters})
        setmetatable(c.setters, {__index = base.setters})
        setmetatable(c.spec, {__index = base.spec})
        setmetatable(c.sgetters, {__index = base.sgetters})
        setmetatable(c.ssetters, {__index = base.ssetters})
    end
    local methods, getters, setters, spec = c.methods, c.getters, c.setters, c.spec
    methods.IsNull = isnull

    local mt = {
        __index = function(o, k)
            local v = methods[k]
            if v ~= nil then return v end
            v = getters[k]
            if v ~= nil then return v(o) end
            v = spec.indexget
            if v ~= nil then return v(o, k) end
            error(missing(c, k), 2)
        end,
        __newindex = function(o, k, v)
            local s = setters[k]
            if s ~= nil then return s(o, v) end
            s = spec.indexset
            if s ~= nil then return s(o, k, v) end
            if getters[k] ~= nil then error(readOnly(c, k), 2) end
            error(missing(c, k), 2)
        end,
        __len = function(o)
            local n = spec.len
            if n ~= nil then return n(o) end
            error("attempt to get the length of " .. c.name, 2)
        end,
        __eq = eq,
        __tostring = host.tostring,
        __gc = host.gc,
    }
    c.ct = ffi.metatype(ffi.typeof(handleDecl), mt)

    local cls, sgetters, ssetters = c.cls, c.sgetters, c.ssetters
    local basecls = base and base.cls
    setmetatable(cls, {
        __index = function(t, k)
            local g = sgetters[k]
            if g ~= nil then return g() end
            local m = methods[k]
            if m ~= nil then return m end
            if basecls ~= nil then return basecls[k] end
            error(missing(c, k), 2)
        end,
        __newindex = function(t, k, v)
            local s = ssetters[k]
            if s ~= nil then return s(v) end
            if sgetters[k] ~= nil then error(readOnly(c, k), 2) end
            error(missing(c, k), 2)
        end,
        __call = function(t, ...)
            local new = rawget(t, "New")
            if new == nil then error(c.name .. " has no constructor", 2) end
            return new(...)
        end,
        __tostring = function() return c.name end,
    })
    return c
end

-- Dotted global look-up ("SceneMgr.ChangeScene"); nil when any part is missing.
local function lookup(dotted)
    local v = _G
    for part in dotted:gmatch("[^.]+") do
        if type(v) ~= "table" then return nil end
        v = v[part]
        if v == nil then return nil end
    end
    return v
end

-- Protected field read for host references (metamethods may run).
local function getfield(t, k) return t[k] end

-- `require` finds modules only as preloaded modules or through the script reader; no file or C library is
-- searched behind the reader's back.
local loaders = package.loaders
local preload = loaders[1]
for i = #loaders, 1, -1 do loaders[i] = nil end
loaders[1] = preload
loaders[2] = host.searcher
package.path = ""
package.cpath = ""

-- print writes plain lines to the engine log.
local log = host.log
print = function(...)
    local n = select("#", ...)
    local parts = {}
    for i = 1, n do parts[i] = tostring((select(i, ...))) end
    log(3, concat(parts, "\t"))
end

return {newclass = newclass, lookup = lookup, getfield = getfield}
