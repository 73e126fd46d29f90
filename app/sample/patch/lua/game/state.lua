-- The game's state: a score that grows with play time. "version" tells which build of this module runs
-- (an update raises it).
local M = {version = 2, score = 0, time = 0}

function M.Advance(dt)
    M.time = M.time + dt
    M.score = M.score + 10
end

return M
