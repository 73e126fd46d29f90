-- The check of app/tests/LuaFacing.txt from the game's own Lua state. GamehostProcessTest installs it as the
-- package's built-in script "Lua/Main.lua", after two lines of its own: LIST_TEXT, the list's text, and
-- LEAVE_OUT, a class to take away for the second pass. Main reaches every class and member of the list and
-- prints one line per miss and a summary ("as bound"); then takes LEAVE_OUT out of the state, as a program
-- that does not bind it would have it, and checks again ("without <class>"), so the test sees the check fail
-- too; then quits.
--
-- Lines (print writes to the engine log):
--   [reach] <pass>: missing <class>              the class is not at its dotted name
--   [reach] <pass>: missing <class>.<member>     the class is there, the member is not
--   [reach] <pass>: <n> classes, <m> members
--   [reach] error: <message>                     the check itself failed

-- The list: one class a line, "Name: member member ...", a line starting with a blank continuing the one
-- above; "#" lines and blank lines are comments.
local function parse(text)
    local classes = {}
    for line in (text .. "\n"):gmatch("([^\n]*)\n") do
        if line:match("^%s*#") or line:match("^%s*$") then
            -- a comment
        elseif line:match("^%s") then
            local last = classes[#classes]
            if last == nil then error("a continued line before the first class: " .. line) end
            for m in line:gmatch("%S+") do last.members[#last.members + 1] = m end
        else
            local name, rest = line:match("^(%S+):(.*)$")
            if name == nil then error("not a line of the list: " .. line) end
            local class = {name = name, members = {}}
            for m in rest:gmatch("%S+") do class.members[#class.members + 1] = m end
            classes[#classes + 1] = class
        end
    end
    return classes
end

-- The parts of a dotted name; dots inside <...> ("Singleton<VAvivozozo.ResourceMgr>") do not split.
local function parts(dotted)
    local out, depth, start = {}, 0, 1
    for i = 1, #dotted do
        local c = dotted:sub(i, i)
        if c == "<" then
            depth = depth + 1
        elseif c == ">" then
            depth = depth - 1
        elseif c == "." and depth == 0 then
            out[#out + 1] = dotted:sub(start, i - 1)
            start = i + 1
        end
    end
    out[#out + 1] = dotted:sub(start)
    return out
end

local function read(holder, key)
    return pcall(function() return holder[key] end)
end

-- The value at a dotted name, or nil.
local function lookup(dotted)
    local v = _G
    for _, p in ipairs(parts(dotted)) do
        if type(v) ~= "table" then return nil end
        local ok, x = read(v, p)
        if not ok or x == nil then return nil end
        v = x
    end
    return v
end

-- Whether holder[key] is a member: a value, a field that reads as nil (a class table or host object, whose
-- unknown names are errors), or a read that fails for another reason (a destroyed object, a host error).
local function reaches(holder, key)
    local ok, v = read(holder, key)
    if not ok then return not tostring(v):find("does not exist on", 1, true) end
    return v ~= nil or type(holder) ~= "table" or getmetatable(holder) ~= nil
end

-- Objects of the class to read instance fields on: its Instance, a new one, a component of its name.
local function instances(class, name)
    local out = {}
    local function try(make)
        local ok, v = pcall(make)
        if ok and v ~= nil then out[#out + 1] = v end
    end
    try(function() return class.Instance end)
    try(function() return class.New() end)
    try(function() return engine.GameObject.Create("LuaFacingCheck"):AddComponent(name) end)
    return out
end

local function check(pass, classes)
    local members, missing = 0, 0
    local function miss(what)
        missing = missing + 1
        print("[reach] " .. pass .. ": missing " .. what)
    end
    for _, c in ipairs(classes) do
        local class = lookup(c.name)
        if class == nil then
            miss(c.name)
        else
            local made
            for _, m in ipairs(c.members) do
                members = members + 1
                local found = reaches(class, m)
                if not found then
                    made = made or instances(class, c.name)
                    for _, obj in ipairs(made) do
                        found = found or reaches(obj, m)
                    end
                end
                if not found then miss(c.name .. "." .. m) end
            end
        end
    end
    print(("[reach] %s: %d classes, %d members"):format(pass, #classes, members))
    return missing
end

-- Takes the value at a dotted name out of its table.
local function remove(dotted)
    local p = parts(dotted)
    local leaf = table.remove(p)
    local holder = #p == 0 and _G or lookup(table.concat(p, "."))
    rawset(holder, leaf, nil)
end

function Main()
    local ok, err = pcall(function()
        local classes = parse(LIST_TEXT)
        check("as bound", classes)
        remove(LEAVE_OUT)
        check("without " .. LEAVE_OUT, classes)
    end)
    if not ok then print("[reach] error: " .. tostring(err)) end
    engine.Application.Quit()
end
