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

function Check.Near(actual, expected, what)
    if math.abs(actual - expected) > 1e-4 then
        error((what or "value") .. ": expected about " .. tostring(expected) .. ", got " .. tostring(actual), 2)
    end
end

return Check
