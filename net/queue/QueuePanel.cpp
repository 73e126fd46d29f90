#include "net/queue/QueuePanel.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Selectable.h"
#include "net/queue/QueueMgr.h"

namespace KVPublic::VL::Queue {

namespace {

engine::ui::Text* LabelAt(engine::GameObject& root, const char* path) {
    engine::GameObject* o = root.Find(path);
    engine::ui::Text* text = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    if (!text) engine::log::Warning(std::string("QueuePanel: no text label at ") + path);
    return text;
}

}  // namespace

void QueuePanel::OnInitComponent() {
    engine::GameObject& root = Owner();
    TextTitle = LabelAt(root, "ImageBg/ImageTitleBg/TextTitle");
    TextDesc = LabelAt(root, "ImageBg/ImageTipsBg/TextDesc");
    engine::GameObject* exit = root.Find("ImageBg/ButtonExit");
    engine::ui::Button* button = exit ? exit->GetComponent<engine::ui::Button>() : nullptr;
    if (button) {
        // The button is part of the panel's own object tree, so it never outlives the panel.
        button->onClick.AddListener([this] { OnExitQueue(); });
    } else {
        engine::log::Warning("QueuePanel: no button at ImageBg/ButtonExit");
    }
}

void QueuePanel::OnOpen() {
    Owner().SetActive(true);
}

void QueuePanel::OnClose() {
    Owner().SetActive(false);
}

void QueuePanel::RefreshInfo(int32_t queuePos, int32_t waitTime) {
    if (engine::ui::Text* title = TextTitle.get()) title->SetText("服务器已满");
    if (engine::ui::Text* desc = TextDesc.get()) desc->SetText(GetQueueTips(queuePos, waitTime));
}

std::string QueuePanel::GetQueueTips(int32_t queuePos, int32_t waitTime) {
    return "你现在的排队位置是：" + std::to_string(queuePos) + "（预计等待" + std::to_string(waitTime) +
           "秒）";
}

void QueuePanel::OnExitQueue() {
    OnClose();
    QueueMgr::GetInstance().C2GSCancelQueue();
}

}  // namespace KVPublic::VL::Queue
