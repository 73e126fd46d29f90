#pragma once
// KVPublic::Share::ShareMgr: the one open share dialog. Lua opens and closes the dialog's object
// (Nexo2UITool.OpenShareForm and CloseShareForm); the manager asks for it, names it after the behaviour its
// buttons are to have ("ShareDlgForLine", "ShareDlg", "ShareVideo") and hands it to the caller to fill.
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"

namespace KVPublic::Share {

class ShareMgr {
public:
    using Filler = std::function<void(engine::GameObject* dialog)>;

    static constexpr const char* kOpenShareForm = "Nexo2UITool.OpenShareForm";
    static constexpr const char* kCloseShareForm = "Nexo2UITool.CloseShareForm";

    // The open dialog; none when none is open or Lua destroyed it.
    static inline engine::Ref<engine::GameObject> shareDlg;

    // Nothing while a dialog is open (the callback is not called). Otherwise, with a Lua main state,
    // OpenShareForm is called with the template's name and again without arguments, and the scene object the
    // second call returns is the dialog: it is named sName and handed to the callback. Without a main state
    // or without a scene object from Lua there is no dialog: an engine error line, and no callback.
    static void ShowShareDlg(const std::string& sName, const std::string& templateName,
                             const Filler& callback);
    // CloseShareForm with a Lua main state; then no dialog is open (Lua closes its object).
    static void DestroyShareDlg();
};

}  // namespace KVPublic::Share
