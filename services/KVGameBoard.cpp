/*
 * Logs an address and shows it in a newly made Java board object, keeping a reference to the
 * latest board in a static.
 */
#include "services/KVGameBoard.h"

#include "engine/Log.h"

engine::java::ObjectRef AndroidGameboardLib::gbActivity;

void KVGameBoard::OpenKVGameBoard(const std::string& url, bool isOtherUrl) {
    engine::log::Info("打开GB:" + url);
    AndroidGameboardLib::OpenKVGameBoard(url, "", "", "", "", isOtherUrl);
}

void AndroidGameboardLib::OpenKVGameBoard(const std::string& url, const std::string& /*completeObject*/,
                                          const std::string& /*completeMethod*/,
                                          const std::string& /*dismissObject*/,
                                          const std::string& /*dismissMethod*/, bool /*isOtherUrl*/) {
    // Made before the old board is released, so if New fails, gbActivity still holds the previous
    // one.
    engine::java::ObjectRef board = engine::java::ClassRef(kClassName).New();
    if (gbActivity && gbActivity.IsLive()) gbActivity.Release();
    // Stored before the call below, so the new board stays referenced even if opening the page
    // fails.
    gbActivity = board;
    board.CallStatic("OpenKVGameBoard", url);
}
