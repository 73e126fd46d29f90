#pragma once
// What the Lua scripts see of sharing (services/share/ShareManager.h):
//
//   ShareManager   Instance (the scene's ShareManager or nil), and the static
//                  ShowShareDlgByButtonForLine(), ShowShareDlgByButton(),
//                  SetShareTextureAndOpenShareDlg(texture),
//                  SetShareTextureTitleAndOpenShareDlg(texture, sTitle, sInformation),
//                  SetShareVideo(sVideoPath)
//
// A nil texture opens the dialog with an empty first page; a nil title or information line is not set. The
// share actions, the dialog and the Java bridges are reached through these only. InstallServices registers
// this list as the binding entry "share", after "services": it needs the engine's types bound first (the
// component base of ShareManager). Main thread only.
#include "lua/Lua.h"

void BindShare(lua::State& state);
