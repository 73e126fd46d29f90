/*
 * Forwards each call to the one ChangeClothManager and keeps no state of its own; the slot number
 * passes through unchecked, as the manager decides which slots it clears.
 */
#include "presentation/components/ChangeClothControl.h"

#include "presentation/components/ChangeClothManager.h"

void ChangeClothControl::Init() {
    ChangeClothManager::Instance().Init();
}

void ChangeClothControl::Destroy() {
    ChangeClothManager::Instance().Destroy();
}

void ChangeClothControl::AddClothes(int iClothType, engine::GameObject& oCloth, engine::GameObject& oCat) {
    ChangeClothManager::Instance().AddCloth(iClothType, oCloth, oCat);
}

void ChangeClothControl::PopClothes(int iClothType) {
    ChangeClothManager::Instance().PopCloth(iClothType);
}
