#pragma once
// The account package "com.kovalt.olsdk" written for tests where the account UI reads it: the bundle file
// <persistent data>/PubUI/com.kovalt.olsdk (no manifest) with the root template "OrlanAccount2" in the form
// the account UI's builder writes, and the two button textures "button_Red_L" and "button_grey". A test may
// add to the bundle before Write, or pass a template of its own. The opened bundle is cached by
// PubABManager: Write empties that cache, so the next load reads the new file.
#include <string>
#include <string_view>

#include "testkit/AssetFolder.h"

namespace accountuitest {

class AccountPackage {
public:
    AccountPackage();
    // The bundle spec, for additions before Write.
    testkit::AssetFolder::BundleSpec& Bundle() { return m_folder.Bundle("com.kovalt.olsdk"); }
    // Writes the bundle with the built root template, or with `rootTemplate` when given.
    void Write(std::string_view rootTemplate = {});

private:
    testkit::AssetFolder m_folder;
};

}  // namespace accountuitest
