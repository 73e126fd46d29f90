-- The projected shadow from Lua. The test sets `Shadow` (a ProShadow) and `Casters` (two renderers).
function Step1_CastersAndParameters()
    local a, b = Casters[0], Casters[1]
    Shadow:AddMeshRender(a)
    Shadow:AddMeshRender(b)
    Shadow:AddMeshRender(nil)
    assert(#Shadow.proRenderers == 2)
    Shadow:PopMeshRender(a)
    assert(#Shadow.proRenderers == 1 and Shadow.proRenderers[0] == b)
    Shadow.recRenderers = {a}
    assert(#Shadow.recRenderers == 1)
    Shadow.blurSpread = 0.5
    Shadow.intensity = 80
    Shadow.orthographicSize = 3
    Shadow.nearClipPlane = 0.1
    Shadow.farClipPlane = 30
    assert(Shadow.blurSpread == 0.5 and Shadow.intensity == 80 and Shadow.orthographicSize == 3)
    assert(math.abs(Shadow.nearClipPlane - 0.1) < 1e-6 and Shadow.farClipPlane == 30)
end

function Step2_TheDestroyedShadowIsNil()
    assert(Shadow == nil)
end
