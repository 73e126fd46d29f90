-- The guide masks as the tutorial scripts drive them. The test sets `Circle`, `Rect`, `Multi` (masks on
-- overlays under "UI/UICanvas/UIRoot", whose centre is the screen's centre `Centre`) and `Catcher`, and runs
-- the steps in order, stepping frames between them.
Done = 0
local function at(x, y)
    return {x = Centre.x + x, y = Centre.y + y}
end
local function complete()
    Done = Done + 1
end

function Step1_PlayWithACompletionAction()
    Circle:Play(100, 200, 300, 80, 0.5)
    Circle.onComplete = complete
    assert(Circle.onComplete == complete, "onComplete reads back as the function")
    assert(Circle:IsRaycastLocationValid(at(180, 200)) == true, "80 away: taken")
    assert(Circle:IsRaycastLocationValid(at(179, 200), nil) == false, "79 away: passes")
end

function Step2_CompletedOnceThenCleared()
    assert(Done == 1, "completed once: " .. Done)
    assert(Circle.onComplete == nil)
    Rect:Play(0, 0, 50, 100, 20, 40, 1)
    assert(Rect:IsRaycastLocationValid(at(-100, -40)) == false)
    assert(Rect:IsRaycastLocationValid(at(100, 0)) == true)
    Rect.MaskColor = {r = 0, g = 0, b = 0, a = 0.5}
    assert(Rect.MaskColor.a == 0.5)
end

function Step3_TheMultiMask()
    assert(Multi:IsRaycastLocationValid(at(0, 0)) == true, "no area: taken")
    Multi:Draw({{x = 1, y = 2, z = 3, w = 4}, {x = 5, y = 6, z = 7, w = 8}})
    Multi:SetInteractiveArea({{x = -50, y = -50, width = 100, height = 100}})
    assert(Multi:IsRaycastLocationValid(at(0, 0)) == false)
    assert(Multi:IsRaycastLocationValid(at(60, 0)) == true)
end

function Step4_TheClickCatcher()
    Catcher:OnPointerClick(nil)  -- no action yet: nothing
    local clicks = 0
    local function onClick() clicks = clicks + 1 end
    Catcher.onClick = onClick
    assert(Catcher.onClick == onClick)
    Catcher:OnPointerClick(nil)
    Catcher:OnPointerClick(engine.ui.PointerEventData())
    assert(clicks == 2)
    Catcher.onClick = nil
    Catcher:OnPointerClick(nil)
    assert(clicks == 2)
end

function Step5_AFailingActionIsLogged()
    Circle.onComplete = function() error("the guide's action broke") end
    Circle:Play(0, 0, 1, 2, 0.1)
end

function Step6_DestroyedMasksAreNil()
    assert(Circle == nil and Rect == nil and Multi == nil and Catcher == nil)
end
