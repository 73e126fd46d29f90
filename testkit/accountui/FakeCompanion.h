#pragma once
// The account system's companion app as the account UI's tests script it: the Java class
// "com.kovalt.olauthsdk.OLAuthSdk" replaced by a scripted one (testkit::FakeJavaClass on a bridge of its
// own), which answers IsOLAppInstalled and IsOLAppSupported with `installed` and `supported` as they stand at
// each call, accepts InitOLAuthSdk and LoginOL, and records every call. Answer(json) is the app's answer: the
// engine message "LoginResult" to "OLAuthSdkPlugin", delivered at the next frame. The phone's platform is
// Android (the default of the test device). Made by AccountUiHarness::Companion(), which then initialises the
// companion-app facade as the game does; ending it forgets that initialisation.
#include <memory>
#include <string>
#include <vector>

#include "testkit/FakeJava.h"

namespace accountuitest {

class FakeCompanion {
public:
    static constexpr const char* kJavaClass = "com.kovalt.olauthsdk.OLAuthSdk";

    FakeCompanion();
    ~FakeCompanion();
    FakeCompanion(const FakeCompanion&) = delete;
    FakeCompanion& operator=(const FakeCompanion&) = delete;

    bool installed = true;
    bool supported = true;

    // The app's answer text, delivered at the next frame.
    void Answer(const std::string& json);
    // How often the game asked the app to log in (LoginOL).
    size_t LoginCalls() const;
    // Every call in order ("static IsOLAppInstalled()", ...).
    std::vector<std::string> Calls() const;

private:
    testkit::JavaBridgeScope m_bridge;
    std::shared_ptr<testkit::FakeJavaClass> m_class;
};

}  // namespace accountuitest
