#pragma once
// KVPublic::VL::Queue::QueuePanel: the login queue's default panel, shown when the game has set no callback
// for queue positions: a title, a line with the place in the queue and the expected wait, and an exit button
// that hides the panel and cancels the queue. Made by PanelManger from the built-in template
// "prefab/QueuePanel" (app/Resources/prefab/QueuePanel.prefab), which holds the labels
// "ImageBg/ImageTitleBg/TextTitle" and "ImageBg/ImageTipsBg/TextDesc" and the button "ImageBg/ButtonExit".
// Main thread only.
#include <cstdint>
#include <string>

#include "engine/Object.h"
#include "engine/ui/Text.h"
#include "framework/sdk/ui/PanelController.h"

namespace KVPublic::VL::Queue {

class QueuePanel : public KVPublic::UI::PanelController {
public:
    engine::Ref<engine::ui::Text> TextTitle;
    engine::Ref<engine::ui::Text> TextDesc;

    // Title "服务器已满", description GetQueueTips(queuePos, waitTime).
    void RefreshInfo(int32_t queuePos, int32_t waitTime);
    // "你现在的排队位置是：{0}（预计等待{1}秒）" with the two numbers in decimal.
    static std::string GetQueueTips(int32_t queuePos, int32_t waitTime);
    // The exit button: hides the panel, then cancels the queue.
    void OnExitQueue();

protected:
    void OnInitComponent() override;
    void OnOpen() override;
    void OnClose() override;
};

}  // namespace KVPublic::VL::Queue
