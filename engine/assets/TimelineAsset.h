#pragma once
// Timeline assets: a resource-asset kind holding a timeline's length and its output tracks by name. The
// director that plays one lives with the presentation components; the asset itself is data, stored in
// bundles as a resource asset of type "engine.TimelineAsset".
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/assets/ResourceAsset.h"

namespace engine {

class TimelineAsset : public ResourceAsset {
public:
    using ResourceAsset::ResourceAsset;

    struct Track {
        std::string name;
        std::string kind;  // "Animation", "Audio", "Activation", "Playable", ...
        void Reflect(FieldVisitor& v) {
            v.Field("name", name);
            v.Field("kind", kind);
        }
    };
    double duration = 0;
    std::vector<Track> tracks;

    void Reflect(FieldVisitor& v) override {
        v.Field("duration", duration);
        v.Field("tracks", tracks);
    }
};

}  // namespace engine
