-- The built-in zh-CN table of the language tests (framework/tests/LanguageFixture.h), to ship it again.
return {
    cn = [[{"hello": "你好", "shared": "built-in CN", "builtin": "only built-in", "lines": "a\\nb\\tc",
            "nothing": null, "count": 5, "flag": "ui@flag_cn"}]],
}
