#pragma once
// KVPublic::OlSdk::Plinth::OLImplGS: the account system's flows. Built so far: raising an account error.
//
// OccurError(code) looks the code up in the error table (Results::Errors, made at the first raise unless the
// account system's start made it before) and fires ErrorOccuredHandler with the code and its text, when the
// event has handlers; the account UI shows the text as a toast. A flow that raises stops and does not call
// its callback. Main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "accounts/plinth/ErrorsBase.h"
#include "engine/Event.h"

namespace KVPublic::OlSdk::Plinth {

struct ErrorEventArgs {
    std::string errorCode;
    std::string errorMsg;
};

class OLImplGS {
public:
    static engine::Event<const ErrorEventArgs&>& ErrorOccuredHandler();
    static void OccurError(std::string_view errorCode);

    // The table OccurError uses from now on (the account system's start makes one); null makes a new one at
    // the next raise.
    static void UseErrors(std::shared_ptr<ErrorsBase> errors);
};

}  // namespace KVPublic::OlSdk::Plinth
