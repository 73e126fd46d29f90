#pragma once
// KVPublic::PubFileLoader: reads the SDK's data files (the word filter's lists, the gateway's settings) as
// bytes, text or lines, first from the persistent data folder, where an update may have placed a newer copy,
// then from the application package's streaming assets. Static; main thread only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Bytes.h"

namespace KVPublic {

class PubFileLoader {
public:
    // The relative folder of data files, and its overrides for the authoring project, the streaming assets
    // and the persistent data folder (empty: DataRelatePath).
    static inline std::string DataRelatePath = "PubData";
    static inline std::string DataRelatePathAssets;
    static inline std::string DataRelatePathStream;
    static inline std::string DataRelatePathUpdate;

    // When set, replaces the whole lookup: the bytes of a file name, or none.
    static inline std::function<std::optional<engine::Bytes>(std::string_view strFile)> FunLoadFile;
    // When set, receives the full path and the bytes read and returns the bytes to use.
    static inline std::function<engine::Bytes(const std::string& path, engine::Bytes bytes)> FunDecrypt;

    // FunLoadFile's answer when it is set; else the file <persistent data>/<RelateUpate>/<strFile> when it
    // exists, otherwise <streaming assets>/<RelateStream>/<strFile>, read with ReadByWww, then passed through
    // FunDecrypt when that is set. None when the file cannot be read (one engine error line) or the name
    // leaves its folder.
    static std::optional<engine::Bytes> LoadBytes(std::string_view strFile);
    // LoadBytes as UTF-8 (ill-formed sequences become U+FFFD; a byte-order mark is kept).
    static std::optional<std::string> LoadStr(std::string_view strFile);
    // None when LoadStr gives none or ""; otherwise the text with every CR LF made LF, split at every LF (a
    // final LF gives a last empty line; a lone CR stays in its line).
    static std::optional<std::vector<std::string>> LoadLines(std::string_view strFile);
    // The bytes of a local or packaged file, read synchronously ("file://" in front of the path names the
    // same file). A read that fails writes the engine error "ReadByWww :" + the file address + " error = " +
    // the reason and gives none.
    static std::optional<engine::Bytes> ReadByWww(std::string_view strFile);

    static std::string RelateUpate();
    static std::string RelateStream();
    static std::string RelateAssets();
};

}  // namespace KVPublic
