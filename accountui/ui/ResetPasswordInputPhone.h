#pragma once
// ResetPasswordInputPhone: the phone sub-step of the reset by phone (a number with its area code and the SMS
// code), a sub-panel of KVPublic::OlSdk::Plinth::UI::Common::ResetPasswordPhoneNumber. This is the frame: it
// opens as every panel opens; its controls come with the reset's own flows.
#include "accountui/ui/PanelBase.h"

class ResetPasswordInputPhone : public KVPublic::OlSdk::Plinth::UI::PanelBase {};
