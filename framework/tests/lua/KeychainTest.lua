-- KVPublic.Keychain.Keychain from Lua: values by key, text never nil, and the argument errors.
local Check = require("Check")
local Keychain = KVPublic.Keychain.Keychain

local cases = {}

function cases.ValuesRoundTrip()
    Keychain.SaveUserData("uid", "12345")
    Check.Equal(Keychain.LoadUserData("uid"), "12345")
    Keychain.SaveUserData("name", "\228\184\173\230\150\135 \240\159\142\174")
    Check.Equal(Keychain.LoadUserData("name"), "\228\184\173\230\150\135 \240\159\142\174", "text outside ASCII")
    Keychain.SaveUserData("uid", "")
    Check.Equal(Keychain.LoadUserData("uid"), "", "the empty value")
end

function cases.LoadingGivesTextNeverNil()
    Check.Equal(Keychain.LoadUserData("never-saved"), "")
    Check.Equal(Keychain.LoadUserData(""), "")
    Check.Equal(Keychain.LoadUserData(nil), "")
end

function cases.ArgumentErrors()
    Check.Fails("Value cannot be null. (Parameter 'value')", Keychain.SaveUserData, "k")
    Check.Fails("Value cannot be null. (Parameter 'value')", Keychain.SaveUserData, "k", nil)
    Check.Fails("key can not be null or empty", Keychain.SaveUserData, "", "v")
    Check.Fails("key can not be null or empty", Keychain.SaveUserData, nil, "v")
    Check.Equal(Keychain.LoadUserData("k"), "", "nothing was stored")
    -- A number is text to the binding layer, as to Lua.
    Keychain.SaveUserData("n", 7)
    Check.Equal(Keychain.LoadUserData("n"), "7")
    Check.Fails("bad argument #2 to 'KVPublic.Keychain.Keychain.SaveUserData' (string expected, got table)",
                Keychain.SaveUserData, "k", {})
end

return cases
