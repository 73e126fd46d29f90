#include "leveleditor/LevelEditorInstall.h"

namespace LevelEditor {

void InstallLevelEditor() {}

}  // namespace LevelEditor
