#pragma once
// The SDK's toast package ("com.kovalt.baseui" under the persistent data folder's "PubUI") with a toast
// template that KVPublic::UI::TipsManager accepts, for tests of what shows toasts.
#include <string>

#include "engine/assets/BundleBuilder.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"

namespace fwtest {

inline void WriteToastPackage() {
    engine::bundles::BundleWriter w("com.kovalt.baseui");
    w.Add("tips_item", engine::AssetKind::Template, engine::ToBytes(R"({"layer": "UI", "components": [
        {"type": "engine.ui.RectTransform"}, {"type": "engine.ui.Image"},
        {"type": "engine.ui.VerticalLayoutGroup"}, {"type": "engine.ui.ContentSizeFitter"},
        {"type": "engine.Animation"}],
      "children": [{"name": "TextTips", "components": [
        {"type": "engine.ui.RectTransform"}, {"type": "engine.ui.Text"}]}]})"),
          "tips_item.prefab");
    const std::string file = engine::Device().persistentDataPath + "/PubUI/com.kovalt.baseui";
    engine::files::CreateFolder(engine::files::FolderName(file));
    w.Write(file);
}

}  // namespace fwtest
