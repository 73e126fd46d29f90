#pragma once
// LevelEditor::ChipObjectItem: the row of one chip object in the chip object library dialog
// (ChipObjectLibManager): its select button shows the chip object's name (and, with the dialog opened as a
// picker, hands its id back), its edit button opens the chip object in the dialog's settings pane, its
// remove button removes it; it marks itself while its chip object is being edited (LibraryObjectItem). Chip
// object 0 ("Empty", which every level has) can be neither edited nor removed: both buttons are locked on
// its row. The buttons reach the dialog through ChipObjectLibManager::instance. Main thread only.
#include <memory>

#include "leveleditor/data/LevelConfig.h"
#include "leveleditor/panels/LibraryObjectItem.h"

namespace LevelEditor {

class ChipObjectItem : public LibraryObjectItem {
public:
    std::shared_ptr<ChipObjectConfig> config;

    // Binds the row to a chip object and shows it.
    void Init(std::shared_ptr<ChipObjectConfig> chipObject);
    // Shows the name again and locks edit and remove for chip object 0.
    void Refresh();

protected:
    void OnCreate() override;
};

}  // namespace LevelEditor
