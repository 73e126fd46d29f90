#pragma once
// The maker's in-app web board. `KVGameBoard` is what the host calls: it writes the address to the engine log
// ("打开GB:" and the address) and hands it to the Android side, `AndroidGameboardLib`, which makes a new Java
// board object "com.q5kovalt.gameboard.GBEntryActivity" for every call, keeps the last one in `gbActivity`
// and calls the board's static "OpenKVGameBoard" with the address alone: neither the receiver names nor the
// flag reach the Java side, and no answer comes back. The address is passed as it is; callers that take
// addresses from outside check them. Java failures reach the caller. Main thread only.
#include <string>

#include "engine/java/Bridge.h"

class KVGameBoard {
public:
    // Opens `url` in the web board; `isOtherUrl` says the page is not the maker's own board.
    static void OpenKVGameBoard(const std::string& url, bool isOtherUrl);
};

class AndroidGameboardLib {
public:
    static constexpr const char* kClassName = "com.q5kovalt.gameboard.GBEntryActivity";

    // The Java web-board object of the last call (the previous one is released when a new one is made).
    static engine::java::ObjectRef gbActivity;

    // The receivers name the scene object and method of a completion and of a dismissal answer; the board
    // sends none, so they are kept for the interface only, as is `isOtherUrl`.
    static void OpenKVGameBoard(const std::string& url, const std::string& completeObject,
                                const std::string& completeMethod, const std::string& dismissObject,
                                const std::string& dismissMethod, bool isOtherUrl);
};

// The board's iOS side: nothing but a constructor on this system.
class IOSGameBoardLib {
public:
    IOSGameBoardLib() = default;
};
