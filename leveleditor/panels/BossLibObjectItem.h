#pragma once
// LevelEditor::BossLibObjectItem: the row of one boss library entry in the boss library dialog
// (BossLibManager): its select button shows the entry's name, its edit button opens the entry in the
// dialog's settings pane, its remove button removes the entry; it marks itself while its entry is being
// edited (LibraryObjectItem). The buttons reach the dialog through BossLibManager::instance. Main thread
// only.
#include <memory>

#include "leveleditor/data/LevelConfig.h"
#include "leveleditor/panels/LibraryObjectItem.h"

namespace LevelEditor {

class BossLibObjectItem : public LibraryObjectItem {
public:
    std::shared_ptr<BossLibObjectConfig> config;

    // Binds the row to an entry and shows its name.
    void Init(std::shared_ptr<BossLibObjectConfig> entry);
    // Shows the entry's name again.
    void Refresh();

protected:
    void OnCreate() override;
};

}  // namespace LevelEditor
