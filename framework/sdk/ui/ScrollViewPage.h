#pragma once
// KVPublic::UI::ScrollViewPage: turns a horizontal scroll view into pages that snap after a drag. It sits on
// the scroll view's object; the children of `content` are the pages, page i of n at the normalised horizontal
// position i / (n - 1). While no drag is in progress the view eases towards the current page each frame.
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"

namespace KVPublic::UI {

class ScrollViewPage : public engine::Component,
                       public engine::ui::IBeginDragHandler,
                       public engine::ui::IEndDragHandler {
public:
    engine::Ref<engine::GameObject> content;   // the pages' parent
    float smooting = 4;                        // snap speed: the ease factor per second
    engine::Ref<engine::ui::ScrollRect> rect;  // the scroll view, found on the first frame
    std::vector<float> page;                   // the pages' normalised horizontal positions
    float targetHorizontal = 0;
    bool isDrag = false;
    int currentIndex = 0;

    // Makes the object the last page (parented under content, keeping its local placement) and computes the
    // page positions again.
    void AddChild(engine::GameObject* childObject);
    // The page at currentIndex; none when there is no such page.
    engine::GameObject* GetCurrent() const;

    void OnBeginDrag(engine::ui::PointerEventData& e) override;
    // Snaps to the page nearest the view's position (the lower index on a tie).
    void OnEndDrag(engine::ui::PointerEventData& e) override;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace KVPublic::UI
