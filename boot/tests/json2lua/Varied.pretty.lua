return 
{
    t = 2,
    id = 1207,
    w  = 9,
    h  = 7,
    limit = 25,
    chargeCoe = 1.25,
    bg        = "bg_forest",
    difficulty = -3,
    ratio      = 0.30000000000000004,
    tiny       = 5e-324,
    huge       = 1.7976931348623157e+308,
    small      = 0.0001,
    smaller    = 1e-05,
    round      = 100000000000000,
    over       = 1e+15,
    negzero    = -0,
    minInt     = -9223372036854775808,
    maxUint    = 18446744073709551615,
    wide       = 1.2345678901234568e+29,
    exp        = 1250,
    neg        = -2.5,
    tenth      = 0.1,
    seventh    = 2.5e-07,
    flags      = {
        true,
        false,
        nil,
        true
    },
    ["end"]    = "reserved word as a key",
    ["nil"]    = nil,
    ["goto"]   = 1,
    ["function"] = {
    },
    ["and"]      = {
    },
    End          = "not reserved",
    elseif2      = 2,
    _private     = "_",
    ["9lives"]   = 9,
    ["a-b"]      = "dash",
    [""]         = "empty key",
    ["a b"]      = "space",
    ["été"]      = "UTF-8 key",
    ["x\ny"]     = "line break in a key",
    ["q\"k"]     = "quote in a key",
    strings      = {
        "plain",
        "",
        "say \"hi\"",
        "C:\\dir\\",
        "a\nb\r\n",
        "tab\009here",
        "\0001",
        "\031\127",
        "\008\012",
        "café 中 😀",
        " ",
        "[[long]] 'single'",
        "x\",y=os.execute(\"rm\"),z=\""
    },
    chips        = {
        {
            id = 0,
            name = "Empty",
            config = {
                attachs = {
                },
                containers = {
                },
                type       = "Empty",
                ps         = {
                }
            }
        },
        {
            id = 17,
            name = "Red",
            config = {
                attachs = {
                    1,
                    2,
                    3
                },
                containers = {
                    {
                    }
                },
                type       = "Normal",
                ps         = {
                    {
                        k = "hp",
                        v = 3
                    },
                    {
                        k = "weight",
                        v = 12.625
                    }
                }
            }
        }
    },
    cells        = {
        {
            x = 0,
            y = 0,
            active = true,
            terrain = {
                type = "Normal",
                ps   = {
                }
            },
            covers  = {
                {
                    type = "Ice",
                    level = 2
                },
                {
                    type = "Chain",
                    level = 1
                }
            },
            gen     = {
                {
                    1,
                    2,
                    3
                },
                {
                    0.5,
                    0.25
                }
            }
        },
        {
            x = 1,
            y = 0,
            active = false,
            terrain = {
                type = "Hole",
                ps   = {
                    {
                        k = "depth",
                        v = nil
                    }
                }
            },
            covers  = {
            },
            gen     = {
                {
                },
                {
                    {
                    }
                },
                {
                }
            }
        }
    },
    nest         = {
        {
            {
                {
                    {
                        {
                            {
                                {
                                    {
                                        deep = {
                                            deeper = {
                                                deepest = {
                                                    7,
                                                    "seven",
                                                    {
                                                        k = nil
                                                    }
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    },
    bossInfoConfig = {
        hasBoss = false,
        bossList = {
        },
        skillLib = {
        },
        bossLib  = {
        }
    },
    padding        = {
        a = 1,
        longer = 2,
        b      = 3,
        muchLongerStill = 4,
        c               = 5,
        ["[x]"]         = 6,
        d               = 7
    }
}
