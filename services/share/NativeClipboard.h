#pragma once
// KVPublic::Share::NativeClipboard: puts a text on the device clipboard through the Android clipboard service
// (a plain-text clip without a label, set as the primary clip). Java failures reach the caller.
#include <string>

namespace KVPublic::Share {

class NativeClipboard {
public:
    static void SetTextToClipboard(const std::string& text) { AndroidSetTextToClipboard(text); }
    static void AndroidSetTextToClipboard(const std::string& text);
};

}  // namespace KVPublic::Share
