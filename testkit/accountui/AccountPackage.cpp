/*
 * Completes the bundle spec with the template, textures and spinner assets, then puts the file on
 * disk. The folder is taken from the device's persistent data path at construction, so the device
 * must be set up before the object is made.
 */
#include "testkit/accountui/AccountPackage.h"

#include "accountui/templates/AccountTemplate.h"
#include "engine/Bytes.h"
#include "engine/assets/AssetKind.h"
#include "engine/assets/TemplateWriter.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "framework/sdk/PubABManager.h"

namespace accountuitest {

AccountPackage::AccountPackage()
    : m_folder(engine::files::Combine(engine::Device().persistentDataPath, "PubUI")) {
    m_folder.NoManifest();
}

void AccountPackage::Write(std::string_view rootTemplate) {
    using KVPublic::OlSdk::Plinth::UI::AccountTemplate;
    // An empty text selects the built template, so a test cannot write an empty one this way.
    std::string json = rootTemplate.empty() ? engine::TemplateWriter::Text(AccountTemplate::Json())
                                            : std::string(rootTemplate);
    // Adds to the same spec that Bundle() hands to tests, so their additions end up in the file
    // too.
    Bundle().Template("OrlanAccount2", json).Texture("button_Red_L", 8, 8).Texture("button_grey", 8, 8);
    Bundle()
        .Raw(AccountTemplate::kSpinnerClip, engine::AssetKind::AnimationClip,
             engine::ToBytes(AccountTemplate::SpinnerClipJson()),
             std::string(AccountTemplate::kSpinnerClip) + ".anim")
        .Raw(AccountTemplate::kSpinnerController, engine::AssetKind::AnimatorController,
             engine::ToBytes(AccountTemplate::SpinnerControllerJson()),
             std::string(AccountTemplate::kSpinnerController) + ".controller");
    KVPublic::PubABManager::Clean();
    m_folder.Write();
}

}  // namespace accountuitest
