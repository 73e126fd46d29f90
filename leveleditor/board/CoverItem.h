#pragma once
// CoverItem: the overlay view of one cover, the sprite "tex_cover_<type>" drawn once over the first full
// sizeX x sizeY block of the cover's cells, turned by the cover's rotation about its centre (the image's
// width and height swap for rotations other than 0 and 180). A cover with no full block hides its image with
// the warning "cover <index>: no full <sx>x<sy> block". Main thread only.
#include <cstddef>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/LevelConfig.h"

namespace engine::ui {
class Image;
}

class CoverItem : public engine::Component {
public:
    engine::Ref<engine::ui::Image> image;

    void Init(const CoverConfig& config, size_t index = 0);

    // Every sizeX x sizeY block lying wholly in the cover's cells, one per cell of `coords` (in list order)
    // taken as the block's bottom-left; each block lists its cells column by column.
    static std::vector<std::vector<Coord>> GetAllScheme(const CoverConfig& config);

    void Reflect(engine::FieldVisitor& v) override;
};
