#pragma once
// ChangeClothControl: the facade through which Lua dresses the character (see ChangeClothManager). Declared
// a scene component, used only through its static operations. A nil piece or character is a Lua error before
// anything changes.
#include "engine/Component.h"

namespace engine {
class GameObject;
}

class ChangeClothControl : public engine::Component {
public:
    // Obtains the manager (whose creation runs its Init) and runs its Init again.
    static void Init();
    static void Destroy();
    static void AddClothes(int iClothType, engine::GameObject& oCloth, engine::GameObject& oCat);
    static void PopClothes(int iClothType);
};
