/*
 * Shows and hides an object through its active flag and sends toast requests to the shared toast
 * object.
 */
#include "accountui/ui/OLDialogBehavior.h"

#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/OLUITips.h"
#include "engine/GameObject.h"

namespace KVPublic::OlSdk::Plinth::UI {

void OLDialogBehavior::Open() {
    Owner().SetActive(true);
}

void OLDialogBehavior::Close() {
    Owner().SetActive(false);
}

void OLDialogBehavior::PopMsg(const std::string& msg, float time) {
    engine::GameObject* toast = OLUIManager::goMsg.get();
    if (!toast) return;
    // A toast object without an OLUITips drops the message silently.
    if (auto* tips = toast->GetComponent<OLUITips>()) tips->PopMsg(msg, time);
}

}  // namespace KVPublic::OlSdk::Plinth::UI
