#pragma once
// The device's shared storage (what a phone shows as /sdcard), emulated inside the device's folders so that
// nothing the system writes there reaches the real file system root. The keychain backup and saved pictures
// live here.
//
// The root is the one set, else: when the application's external files folder has the phone's shape
// "<root>/Android/data/<anything>/files", that <root>; otherwise the folder "sdcard" beside the persistent
// data folder.
#include <string>
#include <string_view>

namespace VAvivozozo {

class SharedStorage {
public:
    static std::string Root();
    static void Root(std::string path);
    static void Reset();
    // A device path under "/sdcard" mapped into the root ("/sdcard/DCIM/x" is Root() + "/DCIM/x"); any other
    // path is an engine::ArgumentError.
    static std::string Map(std::string_view devicePath);
    // Whether a path, taken lexically (".." resolved without the file system), lies inside the root.
    static bool Contains(const std::string& path);
    // The path with "." and ".." resolved lexically and no trailing separator.
    static std::string Normalize(const std::string& path);
};

}  // namespace VAvivozozo
