/*
 * Gives scripts a name checker they create themselves, converting each name from Lua's UTF-8 to
 * the UTF-16 the checker works on.
 */
#include "services/lua/WordsCheckLua.h"

#include <optional>
#include <string>

#include "engine/text/Text.h"
#include "services/wordfilter/NameCheck.h"

void BindWordsCheck(lua::State& state) {
    using namespace KVPublic::WordsCheck;
    lua::Enum<NAME_ERROR>(state, "KVPublic.WordsCheck.NAME_ERROR",
                          {
                              {"NONE", NAME_ERROR::NONE},
                              {"LENGTH_INVALID", NAME_ERROR::LENGTH_INVALID},
                              {"NEED_EN_OR_CN_CODE", NAME_ERROR::NEED_EN_OR_CN_CODE},
                              {"HANVE_INVLALID_CODE", NAME_ERROR::HANVE_INVLALID_CODE},
                              {"INVALID_BEIGIN", NAME_ERROR::INVALID_BEIGIN},
                          });
    lua::Class<NameCheck>(state, "KVPublic.WordsCheck.NameCheck")
        .Constructor<>()
        .Method("Init",
                [](NameCheck& c, const std::optional<std::string>& strWhiteProtectName) {
                    // Nil is passed on as an empty string, so the two act alike.
                    c.Init(strWhiteProtectName.value_or(""));
                })
        .Method("Refresh", [](NameCheck& c) { c.Refresh(); })
        .Method("SetNameLengthRange",
                [](NameCheck& c, int32_t min, int32_t max) { c.SetNameLengthRange(min, max); })
        .Method("IsNameValid",
                [](NameCheck& c, const std::string& strIn) {
                    // Conversion comes first because the length range is counted in UTF-16 units:
                    // two ASCII letters and one common Chinese character are five bytes in Lua but
                    // three units here, while a character outside the basic plane counts as two.
                    return c.IsNameValid(engine::text::Utf8ToUtf16(strIn));
                })
        .Method("NormaNameCheck", [](NameCheck& c, const std::string& strIn) {
            return c.NormaNameCheck(engine::text::Utf8ToUtf16(strIn));
        });
}
