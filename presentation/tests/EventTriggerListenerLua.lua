-- The UI event listener as the game's screens use it. The test sets `Widget` (a scene object under a canvas)
-- and runs the steps in order; `Calls` collects what the handlers saw.
Calls = {}

local function record(name)
    return function(go, e)
        Calls[#Calls + 1] = name .. ":" .. go.name
    end
end
local clickA = record("a")
local clickB = record("b")

function Step1_GetGivesOneListener()
    local l = EventTriggerListener.Get(Widget)
    assert(l ~= nil)
    assert(EventTriggerListener.Get(Widget) == l)
    local ok, err = pcall(EventTriggerListener.Get, nil)
    assert(not ok and string.find(tostring(err), "nil", 1, true), tostring(err))
end

function Step2_HandlersAddedInOrder()
    local l = EventTriggerListener.Get(Widget)
    l.onPointerClick = l.onPointerClick + clickA
    l.onPointerClick = l.onPointerClick + clickB
    l.onPointerClick = l.onPointerClick + clickA
end

function Step3_RemoveTheLatestEqual()
    local l = EventTriggerListener.Get(Widget)
    l.onPointerClick = l.onPointerClick - clickA
    l.onPointerClick = l.onPointerClick - clickA
end

function Step4_OtherAssignmentsFail()
    local l = EventTriggerListener.Get(Widget)
    for _, value in ipairs({clickA, false, 1}) do
        local ok, err = pcall(function() l.onDrag = value end)
        assert(not ok)
        -- The binding layer puts the script's position first.
        assert(string.find(tostring(err), "The event 'EventTriggerListener.onDrag' can only appear on the left hand side " ..
                   "of += or -= when used outside of the type 'EventTriggerListener'", 1, true), tostring(err))
    end
    local ok, err = pcall(function() l.onMove = nil end)
    assert(not ok and string.find(tostring(err), "EventTriggerListener.onMove", 1, true), tostring(err))
    -- An event of another member is not this one.
    ok = pcall(function() l.onDrag = l.onDrop + clickA end)
    assert(not ok)
    l.onDrop = l.onDrop - clickA
    -- Neither is a value that is no handler.
    ok, err = pcall(function() return l.onDrag + 5 end)
    assert(not ok and string.find(tostring(err), "got number", 1, true), tostring(err))
end

function Step5_TableBoundDelegates()
    local l = EventTriggerListener.Get(Widget)
    local screen = {name = "screen"}
    local function onSubmit(self, go, e)
        Calls[#Calls + 1] = self.name .. ":" .. go.name .. ":" .. tostring(e ~= nil)
    end
    l.onSubmit = l.onSubmit + EventTriggerListener.BaseEventDelegate(onSubmit, screen)
    l.onSubmit = l.onSubmit + EventTriggerListener.BaseEventDelegate(screen, onSubmit)
    l:OnSubmit(engine.ui.BaseEventData())
    -- Removed by an equal wrapper: the same function and the same table.
    l.onSubmit = l.onSubmit - EventTriggerListener.BaseEventDelegate(onSubmit, screen)
    l.onSubmit = l.onSubmit - EventTriggerListener.BaseEventDelegate(onSubmit, {name = "other"})
    l:OnSubmit(nil)
    l.onSubmit = l.onSubmit - EventTriggerListener.BaseEventDelegate(onSubmit, screen)
    l:OnSubmit(nil)
    local ok = pcall(EventTriggerListener.AxisEventDelegate, nil)
    assert(not ok)
    -- A delegate of another record kind is refused.
    ok = pcall(function() return l.onMove + EventTriggerListener.BaseEventDelegate(onSubmit) end)
    assert(not ok)
end

function Step6_RaisedByHandAsByATap()
    local l = EventTriggerListener.Get(Widget)
    local seen
    local function look(go, e) seen = e end
    l.onPointerClick = l.onPointerClick + look
    local e = engine.ui.PointerEventData()
    e.clickCount = 7
    e.position = {x = 3, y = 4}
    l:OnPointerClick(e)
    assert(seen ~= nil and seen.clickCount == 7 and seen.position.x == 3, "the record reaches the handler")
    l:OnPointerClick(nil)
    assert(seen == nil)
    l.onPointerClick = l.onPointerClick - look
    local a = engine.ui.AxisEventData()
    a.moveDir = 2
    local dir
    l.onMove = l.onMove + function(go, r) dir = r.moveDir end
    l:OnMove(a)
    assert(dir == 2)
end

function Step7_AFailingHandlerDoesNotStopTheOthers()
    local l = EventTriggerListener.Get(Widget)
    l.onPointerUp = l.onPointerUp + function() error("handler broke") end
    l.onPointerUp = l.onPointerUp + record("up")
    l:OnPointerUp(nil)
end

function Step8_TheDestroyedListenerIsNil()
    assert(Listener == nil)
end
