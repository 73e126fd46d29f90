/*
 * Creates one script playable carrying a CommonBehaviour in the given graph for each call; the
 * owner argument is unused.
 */
#include "presentation/components/CommonAsset.h"

#include "presentation/components/CommonBehaviour.h"

engine::timeline::Playable CommonAsset::CreatePlayable(engine::timeline::PlayableGraph& graph,
                                                       engine::GameObject*) {
    return graph.CreateScriptPlayable<CommonBehaviour>();
}
