/*
 * Loads a template clone and gives it out only when the type test accepts it. A null test counts
 * as a refusal, so that clone also goes back through FreeObj.
 */
#include "framework/sdk/i18n/CustomBundlesManager.h"

#include "engine/GameObject.h"
#include "framework/resources/ResourceMgr.h"

namespace KVPublic::I18N {

engine::Object* CustomBundlesManager::LoadFromBundle(std::string_view path, engine::FieldVisitor::IsA isA) {
    VAvivozozo::ResourceMgr& mgr = VAvivozozo::ResourceMgr::Instance();
    engine::GameObject* clone = mgr.LoadPrefab(kBundleName, path);
    if (!clone) return nullptr;
    if (isA && isA(clone)) return clone;
    mgr.FreeObj(clone);
    return nullptr;
}

}  // namespace KVPublic::I18N
