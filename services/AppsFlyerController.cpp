/*
 * Creates a persistent scene object carrying the attribution component and later looks that object
 * up by name, so StartAF finds nothing until Init has run.
 */
#include "services/AppsFlyerController.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

void AppsFlyerController::Init() {
    engine::GameObject* object = engine::GameObject::Create("AppsFlyer");
    object->AddComponent<AppFlyer::AppsFlyerManager>();
    engine::KeepAcrossSceneLoads(object);
}

void AppsFlyerController::StartAF() {
    if (oAppsFlyMgr) return;
    if (engine::GameObject* object = engine::scene::Find("AppsFlyer"))
        oAppsFlyMgr = object->GetComponent<AppFlyer::AppsFlyerManager>();
}
