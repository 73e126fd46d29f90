-- Small checks shared by the test scripts.
local Check = {}

-- Calls f(...) under pcall and requires a failure whose message holds `fragment` (plain text); returns the
-- message.
function Check.Fails(fragment, f, ...)
    local ok, err = pcall(f, ...)
    assert(not ok, "expected an error holding '" .. fragment .. "', but the call succeeded")
    err = tostring(err)
    assert(err:find(fragment, 1, true), "the error '" .. err .. "' does not hold '" .. fragment .. "'")
    return err
end

function Check.Equal(actual, expected, what)
    if actual ~= expected then
        error((what or "value") .. ": expected " .. tostring(expected) .. ", got " .. tostring(actual), 2)
    end
end

-- Numbers within 1e-4 (or the tolerance given).
function Check.Near(actual, expected, what, tolerance)
    if type(actual) ~= "number" or math.abs(actual - expected) > (tolerance or 1e-4) then
        error((what or "value") .. ": expected about " .. tostring(expected) .. ", got " .. tostring(actual),
              2)
    end
end

-- A vector table near {x, y, z} (missing fields read as 0).
function Check.Vector(actual, x, y, z, what, tolerance)
    local t = tolerance or 1e-4
    for axis, want in pairs({x = x, y = y, z = z or 0}) do
        local got = actual[axis] or 0
        if math.abs(got - want) > t then
            error((what or "vector") .. "." .. axis .. ": expected about " .. want .. ", got " .. got, 2)
        end
    end
end

return Check
