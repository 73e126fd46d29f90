-- VAvivozozo.LanguageMgr from Lua: the constants, the code, lookups, switches refreshing the live items in
-- creation order, sprites by reference, the bundle merge and the errors.
local Check = require("Check")
local Lang = VAvivozozo.LanguageMgr

local cases = {}

function cases.Constants()
    Check.Equal(Lang.LANGUAGE_SAVE_CODE, "LANGUAGE_SAVE_CODE")
    Check.Equal(Lang.FILE_SYMBOL, "@")
    local codes = Lang.AllLocalizeCodes
    Check.Equal(codes.Count, 2)
    Check.Equal(codes[0], "zh-CN")
    Check.Equal(codes[1], "zh-TW")
    codes:Add("en")
    Check.Equal(Lang.AllLocalizeCodes.Count, 2, "a changed copy leaves the codes alone")
    Check.Fails("read-only", function() Lang.FILE_SYMBOL = "#" end)
    Check.Fails("read-only", function() Lang.AllLocalizeCodes = {} end)
    Check.Fails("read-only", function() Lang.CurrentCodeIndex = 1 end)
    Check.Fails("does not exist", function() return Lang.SaveLanguage end)
end

function cases.TheCodeAndItsForms()
    Check.Equal(Lang.CurrentLanguage, "zh-CN")
    Check.Equal(Lang.CurrentCodeIndex, 0)
    Check.Equal(Lang.GetPubCurrentLanguage(), "zh_CN")
    Lang.CurrentLanguage = "zh-TW"
    Check.Equal(Lang.CurrentCodeIndex, 1)
    Check.Equal(Lang.GetPubCurrentLanguage(), "zh_TW")
    Check.Equal(Test.Stored(Lang.LANGUAGE_SAVE_CODE), nil, "a switch is not persisted")
end

function cases.TheStoredCodeWins()
    Test.Store("LANGUAGE_SAVE_CODE", "zh-TW")
    Check.Equal(Lang.CurrentLanguage, "zh-TW")
    Check.Equal(Lang.GetValue("hello"), "妳好")
end

function cases.AnUnknownCodeFallsBackWhenTheTableIsBuilt()
    Lang.CurrentLanguage = "fr"
    Check.Equal(Lang.CurrentLanguage, "zh-CN")
    Check.Equal(Lang.CurrentCodeIndex, 0)
    Check.Equal(Test.Errors("language fr has no built-in table: the language is zh-CN"), 1)
end

function cases.Lookups()
    Check.Equal(Lang.GetValue("hello"), "你好")
    Check.Equal(Lang.GetValue("lines"), "a\nb\tc")
    Check.Equal(Lang.GetValue("nothing"), "")
    Check.Equal(Lang.GetValue(""), "")
    Check.Equal(Lang.GetValue(nil), "")
    Check.Equal(Test.ErrorCount(), 0)
    Check.Equal(Lang.GetValue("no.such.key"), "no.such.key")
    Check.Equal(Test.Errors("language key = no.such.key not find value !"), 1)
end

function cases.ASwitchRefreshesLiveItemsInCreationOrder()
    local order = {}
    local a = Test.MakeTextItem("a", "hello")
    local b = Test.MakeTextItem("b", "shared")
    local c = Test.MakeTextItem("c", "builtin")
    Check.Equal(Test.Shown(a), "你好")
    Check.Equal(Test.Shown(b), "built-in CN")
    Check.Equal(Test.Shown(c), "only built-in")
    Test.DestroyImmediate(b)
    Check.Equal(Test.ItemCount(), 2)
    Lang.CurrentLanguage = "zh-TW"
    Check.Equal(Test.Shown(a), "妳好")
    Check.Equal(Test.Shown(c), "builtin", "a key the new table lacks shows itself")
    -- Registered once more from Lua: refreshed twice; one Unregister takes one out.
    Lang.Register(a)
    Check.Equal(Test.ItemCount(), 3)
    Lang.Unregister(a)
    Lang.Unregister(a)
    Check.Equal(Test.ItemCount(), 1)
    Lang.ForceReset()
    Check.Equal(Test.Shown(a), "妳好", "no longer registered, still showing its last text")
    Lang.CurrentLanguage = "zh-CN"
    Check.Equal(Test.Shown(a), "妳好")
    Check.Equal(Test.Shown(c), "only built-in")
end

function cases.RegisterTakesOnlyItems()
    Check.Fails("is not a language item", Lang.Register, Test.NewObject("Plain"))
    Check.Fails("the item is nil", Lang.Register, nil)
    Lang.Unregister(nil)
    Check.Fails("is not a language item", Lang.Unregister, Test.NewObject("Plain"))
end

function cases.SpritesByReference()
    Test.Downloaded()
    local flag = Lang.GetSpriteByKey("flag")
    Check.Equal(flag.name, "flag_cn")
    local same = Lang.GetSprite("ui@flag_cn")
    Check.Equal(rawequal(flag, same), true)
    Check.Equal(Test.ObjectCount(), 1)
    Lang.FreeSprite(flag)
    Lang.FreeSprite(same)
    Lang.FreeSprite(nil)
    Check.Equal(Test.ObjectCount(), 0)
    Check.Equal(Lang.GetSprite(""), nil)
    Check.Equal(Lang.GetSprite(nil), nil)
    Check.Equal(Test.ErrorCount(), 0)
    Check.Equal(Lang.GetSprite("ui@flag@cn"), nil)
    Check.Equal(Lang.GetSprite("flag_cn"), nil)
    Check.Equal(Test.Errors("language load sprite failed ! because value = ui@flag@cn"), 1)
    Check.Equal(Test.Errors("language load sprite failed ! because value = flag_cn"), 1)
end

function cases.TheBundleTableAndTheDirectMerge()
    Check.Equal(Lang.GetValue("downloaded"), "downloaded")
    Test.Downloaded()
    Check.Equal(Lang.GetValue("downloaded"), "from the bundle CN")
    Check.Equal(Lang.GetValue("shared"), "built-in CN")
    Check.Equal(Lang.LoadABLanguage(), true)
    Check.Equal(Lang.GetValue("shared"), "bundle CN")
    Lang.ForceReset()
    Check.Equal(Lang.GetValue("shared"), "built-in CN")
end

function cases.HostErrorsAreCatchable()
    Test.ShipBuiltIn("zh-CN", "[1, 2]")
    Check.Fails("the built-in language table MultiLanguage/zh-CN: a language table is a JSON object of texts",
                Lang.GetValue, "hello")
    Test.ShipBuiltIn("zh-CN", require("LanguageTables").cn)
end

return cases
