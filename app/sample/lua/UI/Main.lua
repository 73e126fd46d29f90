-- The game's main screen: opened once by Main.
local M = {name = "main screen", opened = 0}

function M.Open(state)
    M.opened = M.opened + 1
    M.title = "score " .. state.score
end

return M
