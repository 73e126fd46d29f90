/*
 * Routes the clicks on a boss library row to the dialog and shows the entry's name. The row edits
 * nothing itself: each click passes the row to a dialog method.
 */
#include "leveleditor/panels/BossLibObjectItem.h"

#include "leveleditor/panels/BossLibManager.h"

namespace LevelEditor {

void BossLibObjectItem::OnCreate() {
    engine::Ref<BossLibObjectItem> self(this);
    // The dialog is looked up at click time, so a click while none is registered does nothing.
    auto call = [self](void (BossLibManager::*handler)(BossLibObjectItem*)) {
        return [self, handler] {
            if (!self) return;
            if (BossLibManager* dialog = BossLibManager::instance.get()) (dialog->*handler)(self.get());
        };
    };
    Connect(call(&BossLibManager::OnEidtBossObject), call(&BossLibManager::OnBossObjectSelectedHandle),
            call(&BossLibManager::OnRemoveBossObjectItem));
}

void BossLibObjectItem::Init(std::shared_ptr<BossLibObjectConfig> entry) {
    config = std::move(entry);
    Refresh();
}

void BossLibObjectItem::Refresh() {
    if (config) ShowName(config->name.value_or(""));
}

}  // namespace LevelEditor
