-- Hyperlink text from Lua. The test sets `Label` (a HyperlinkText whose text holds one url link "T") and
-- `LinkPoint` (a screen point on the link) and runs the steps in order, building the mesh after the first.
Clicked = {}
local function onLink(target)
    Clicked[#Clicked + 1] = target
end

function Step1_ListenAndMark()
    Label.OnHrefClick:AddListener(onLink)
    Label:SetVerticesDirty()  -- the links follow the text; their boxes come with the next mesh build
end

function Step2_Tap()
    local e = engine.ui.PointerEventData()
    e.position = LinkPoint
    Label:OnPointerClick(e)
    Label:OnPointerClick(nil)  -- no record: nothing
    assert(#Clicked == 1 and Clicked[1] == "T", tostring(Clicked[1]))
end

function Step3_RemoveTheListenerAndClearTheEvent()
    Label.OnHrefClick:RemoveListener(onLink)
    local e = engine.ui.PointerEventData()
    e.position = LinkPoint
    Label:OnPointerClick(e)
    assert(#Clicked == 1)
    local event = Label.OnHrefClick
    Label.OnHrefClick = nil
    assert(Label.OnHrefClick == nil)
    Label:OnPointerClick(e)  -- clicks do nothing
    Label.OnHrefClick = event
    event:AddListener(function(target) error("listener broke on " .. target) end)
    event:AddListener(onLink)
    Label:OnPointerClick(e)
    assert(#Clicked == 2, "a failing listener does not stop the others")
end
