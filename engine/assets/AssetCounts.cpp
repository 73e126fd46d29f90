/*
 * Walks the engine's list of all objects and sorts each into at most one count, so the cost grows
 * with every live object.
 */
#include "engine/assets/AssetCounts.h"

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"

namespace engine {

LiveGraphicsAssets CountLiveGraphicsAssets() {
    LiveGraphicsAssets n;
    for (Object* o : AllObjects()) {
        // Texture2D is tested first because it is also a Texture; the other order would count 2D
        // textures as render targets.
        if (dynamic_cast<Texture2D*>(o))
            ++n.textures;
        else if (dynamic_cast<Texture*>(o))
            ++n.renderTargets;
        else if (dynamic_cast<Sprite*>(o))
            ++n.sprites;
    }
    return n;
}

}  // namespace engine
