#pragma once
// KVPublic::OlSdk::Plinth::UI::UseScene: what a verification code is asked for, sent with the SMS code
// request ("useAction" the number, "useMore" whether it is not Other). A value outside the list is sent as
// its number.
#include <cstdint>

namespace KVPublic::OlSdk::Plinth::UI {

enum class UseScene : int32_t { Other = -1, Reg_Acct = 0, Reset_Pwd = 1 };

}  // namespace KVPublic::OlSdk::Plinth::UI
