#pragma once
// The log helper installed at start: writes to the engine log. Debug is a plain line wrapped in a grey colour
// tag, Info a plain line, Warning a warning, Error an error; Fatal (and any level above Error) is written
// nowhere.
#include "framework/log/Log.h"

namespace VAvivozozo {

class DefaultLogHelper : public Log::ILogHelper {
public:
    void Log(LogLevel level, std::string_view message) override;
};

}  // namespace VAvivozozo
