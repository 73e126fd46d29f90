#pragma once
// VAvivozozo::GameEventArgs: the base of the arguments of framework events; Id selects the handlers.
#include <cstdint>

namespace VAvivozozo {

class GameEventArgs {
public:
    virtual ~GameEventArgs() = default;
    virtual int32_t Id() const = 0;
};

}  // namespace VAvivozozo
