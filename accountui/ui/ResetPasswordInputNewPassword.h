#pragma once
// ResetPasswordInputNewPassword: the new-password sub-step of the reset by phone, a sub-panel of
// KVPublic::OlSdk::Plinth::UI::Common::ResetPasswordPhoneNumber. This is the frame: it opens as every panel
// opens; its controls come with the reset's own flows.
#include "accountui/ui/PanelBase.h"

class ResetPasswordInputNewPassword : public KVPublic::OlSdk::Plinth::UI::PanelBase {};
