#pragma once
// KVPublic::Share::ShareImage: the component on a page of the share dialog, naming the page's picture.
#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/assets/Texture.h"

namespace KVPublic::Share {

class ShareImage : public engine::Component {
public:
    engine::Ref<engine::Texture2D> ShareTexture;  // none for an empty page

    void Reflect(engine::FieldVisitor& v) override { v.Field("ShareTexture", ShareTexture); }
};

}  // namespace KVPublic::Share
