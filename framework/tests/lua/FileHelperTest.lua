-- VAvivozozo.FileHelper from Lua: files under the persistent data folder, text and bytes, and paths that
-- try to leave it.
local Check = require("Check")
local FileHelper = VAvivozozo.FileHelper

local cases = {}

function cases.TextIsReadWithItsLineBreaksDropped()
    FileHelper.Write2File("notes/a.txt", "a\nb\r\nc")
    Check.Equal(FileHelper.ReadFile("notes/a.txt"), "abc")
    Check.Equal(FileHelper.ReadFile("notes", "a.txt"), "abc")
    FileHelper.Write2File("notes", "b.txt", "\239\187\191h\195\169")
    Check.Equal(FileHelper.ReadFile("notes/b.txt"), "h\195\169", "a byte-order mark is skipped")
    -- A shorter content replaces a longer one whole.
    FileHelper.Write2File("notes/a.txt", "z")
    Check.Equal(FileHelper.ReadFile("notes/a.txt"), "z")
end

function cases.BytesAreReadAsTheyAre()
    FileHelper.Write2File("bin/x.dat", "\0\1\255")
    local bytes = FileHelper.ReadFileByte("bin/x.dat")
    Check.Equal(bytes.Length, 3)
    Check.Equal(bytes[0], 0)
    Check.Equal(bytes[2], 255)
    Check.Equal(FileHelper.ReadFileByte("bin", "x.dat"):ToString(), "\0\1\255")
    -- A byte array read back is written as it is.
    FileHelper.Write2File("bin/y.dat", bytes)
    Check.Equal(FileHelper.ReadFileByte("bin/y.dat"):ToString(), "\0\1\255")
    FileHelper.Write2File("bin/empty.dat", "")
    Check.Equal(FileHelper.ReadFileByte("bin/empty.dat").Length, 0, "an empty file is not a missing one")
end

function cases.MissingFiles()
    Check.Equal(FileHelper.ReadFile("none.txt"), "")
    assert(Test.Logged("Log", "The file " .. engine.Application.persistentDataPath .. "/none.txt not exist!"))
    Check.Equal(FileHelper.ReadFileByte("none.txt"), nil)
    Check.Equal(FileHelper.ReadFileByte("no", "where.txt"), nil)
    FileHelper.DeleteFile("none.txt")
end

function cases.FoldersAreMadeAndFilesDeleted()
    FileHelper.Write2File("x/y/z.txt", "deep")
    assert(Test.FileExists("x/y/z.txt"))
    FileHelper.DeleteFile("x/y/z.txt")
    assert(not Test.FileExists("x/y/z.txt"))
    Check.Equal(FileHelper.ReadFileByte("x/y/z.txt"), nil)
end

function cases.LevelFiles()
    Check.Equal(FileHelper.IsLevelFileExist(true, 3), false)
    Test.WriteFile("Lua/Config/Match/Level/level_3.lua", "return {}")
    Check.Equal(FileHelper.IsLevelFileExist(true, 3), true)
    Check.Equal(FileHelper.IsLevelFileExist(false, 3), false)
    Test.WriteFile("Lua/Config/Match/LevelActivity/level_12.lua", "return {}")
    Check.Equal(FileHelper.IsLevelFileExist(false, 12), true)
    Check.Fails("bad argument #1 to 'VAvivozozo.FileHelper.IsLevelFileExist' (boolean expected, got number)",
                FileHelper.IsLevelFileExist, 1, 3)
end

function cases.PathsCannotLeaveTheDataFolder()
    Check.Fails("the file path cannot leave the data folder: ../escape.txt", FileHelper.Write2File, "../escape.txt", "x")
    Check.Fails("cannot leave the data folder", FileHelper.ReadFile, "a\\..\\..\\b")
    Check.Fails("cannot leave the data folder", FileHelper.ReadFile, "..", "passwd")
    Check.Fails("the file path must be relative to the data folder: /etc/passwd", FileHelper.ReadFileByte, "/etc/passwd")
    Check.Fails("must be relative", FileHelper.DeleteFile, "/tmp/x")
    Check.Fails("NUL", FileHelper.Write2File, "a\0b", "x")
    assert(not Test.FileExists("../escape.txt"))
end

function cases.TheClassHasAConstructor()
    local helper = FileHelper.New()
    assert(helper ~= nil and FileHelper() ~= helper)
    Check.Fails("no overload takes (string, string, string, string)", FileHelper.Write2File, "a", "b", "c", "d")
end

return cases
