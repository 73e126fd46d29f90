// The framework's Java classes as the desktop has them. Asset calls read the streaming assets folder
// (engine/java/PackagedAssets.h), the keychain is a file of mode 0600 (framework/java/Keychain.h) and the
// crash service a file of JSON lines (framework/java/CrashReports.h).
#include "framework/java/FrameworkClasses.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "engine/io/Files.h"
#include "engine/io/Stream.h"
#include "engine/java/ClassDef.h"
#include "engine/java/DesktopClasses.h"
#include "engine/java/PackagedAssets.h"
#include "framework/java/CrashReports.h"
#include "framework/java/Keychain.h"

namespace desktop {

namespace {

namespace java = engine::java;
using java::ClassDef;
using java::Instance;
using java::Invocation;
using java::Text;
using java::Value;

// Builds four bridge classes whose Java methods are lambdas registered under their Java
// signatures. The crash and keychain methods keep nothing between calls: they make a CrashReports
// or Keychain over the default path, and the file carries the state. CreateAsset opens a file
// stream and moves it into the AssetState of a new Asset instance, whose GetLength, GetPos, Read
// and Seek reach it through OpenStream. Close sets `closed`, after which OpenStream throws.
struct AssetState {
    std::shared_ptr<engine::FileReadStream> stream;
    bool closed = false;
};

// Throws before touching the stream once the asset is closed, so a closed stream is not used by
// its callers.
engine::FileReadStream& OpenStream(Instance& self) {
    auto& st = self.State<AssetState>();
    if (st.closed) java::ThrowJava("java.lang.IllegalStateException", "the asset is closed");
    return *st.stream;
}

}  // namespace

void AddFrameworkClasses(std::vector<std::shared_ptr<java::ClassImpl>>& out) {
    // Crash reports: a file of JSON lines in the persistent data folder stands for the crash service.
    auto bugly = ClassDef::Make("com.kovalt.buglysdk.BuglySDKProxy");
    bugly
        ->Static("void init(Activity, String)",
                 [](Invocation& inv) {
                     // Checked before the report is written, so a call with a null activity leaves
                     // no "init" line.
                     if (inv.Arg(0).IsNull())
                         java::ThrowJava("java.lang.NullPointerException", "the activity is null");
                     CrashReports(CrashReports::DefaultPath()).Append("init", Text(inv, 1));
                     return Value();
                 })
        .Static("void updateAccount(String)",
                [](Invocation& inv) {
                    CrashReports(CrashReports::DefaultPath()).Append("updateAccount", Text(inv, 0));
                    return Value();
                })
        .Static("void uploadError(String)", [](Invocation& inv) {
            CrashReports(CrashReports::DefaultPath()).Append("uploadError", Text(inv, 0));
            return Value();
        });

    // The keychain file.
    auto keychain = ClassDef::Make("com.kovalt.accountkit.KVKeychain");
    keychain
        ->Static("void SaveUserData(String, String)",
                 [](Invocation& inv) {
                     // A Java null becomes nullopt, which removes the key; an empty string is not
                     // null and is stored as an empty value.
                     const Value& v = inv.Arg(1);
                     Keychain(Keychain::DefaultPath())
                         .Save(Text(inv, 0),
                               v.IsNull() ? std::nullopt : std::optional<std::string_view>(v.String()));
                     return Value();
                 })
        .Static("String LoadUserData(String)", [](Invocation& inv) {
            auto v = Keychain(Keychain::DefaultPath()).Load(Text(inv, 0));
            return v ? Value(std::move(*v)) : Value();
        });

    // Packaged assets as seekable streams.
    auto asset = ClassDef::Make("com.kovalt.assetreader.AssetReader$Asset");
    // CreateAsset holds the Asset class weakly, so its lambda does not own it; the reference put
    // in `out` keeps the class alive between calls.
    std::weak_ptr<ClassDef> assetW = asset;
    asset
        ->Method("long GetLength()",
                 [](Instance& self, Invocation&) { return Value(OpenStream(self).Length()); })
        .Method("long GetPos()",
                [](Instance& self, Invocation&) { return Value(OpenStream(self).Position()); })
        .Method("byte[] Read(int)",
                [](Instance& self, Invocation& inv) {
                    int32_t count = inv.Arg(0).Int();
                    // A negative count must be refused before the cast to size_t, which would turn
                    // it into a huge size.
                    if (count < 0) java::ThrowJava("java.lang.IllegalArgumentException", "negative count");
                    engine::FileReadStream& s = OpenStream(self);
                    // Limits the buffer to what remains, so a huge count allocates no more than
                    // that: length 100, position 90 and count 20 give 10 bytes. A position of 120
                    // gives -20, raised to 0, and an empty array.
                    int64_t left = std::max<int64_t>(0, s.Length() - s.Position());
                    engine::Bytes bytes(static_cast<size_t>(std::min<int64_t>(count, left)));
                    bytes.resize(s.Read(bytes));
                    return Value(std::move(bytes));
                })
        .Method(
            "long Seek(long, int)",
            [](Instance& self, Invocation& inv) {
                int32_t origin = inv.Arg(1).Int();
                // Checked before the cast, so only 0, 1 and 2 become an Origin, and before
                // OpenStream, so a bad origin is reported even on a closed asset.
                if (origin < 0 || origin > 2)
                    java::ThrowJava("java.lang.IllegalArgumentException", "origin " + std::to_string(origin));
                return Value(
                    OpenStream(self).Seek(inv.Arg(0).Long(), static_cast<engine::Stream::Origin>(origin)));
            })
        .Method("void Close()", [](Instance& self, Invocation&) {
            // Takes the state directly instead of through OpenStream, so a second Close does
            // nothing rather than throwing.
            auto& st = self.State<AssetState>();
            if (!st.closed) st.stream->Close();
            st.closed = true;
            return Value();
        });
    auto assetReader = ClassDef::Make("com.kovalt.assetreader.AssetReader");
    assetReader
        ->Static("boolean IsAssetExist(String)",
                 [](Invocation& inv) { return Value(java::PackagedAssets::Exists(Text(inv, 0))); })
        .Static("Asset CreateAsset(String)", [assetW](Invocation& inv) {
            auto path = java::PackagedAssets::PathOf(Text(inv, 0));
            // No path or no file gives an empty Value before any stream is opened.
            if (!path || !engine::files::FileExists(*path)) return Value();
            auto stream = std::make_shared<engine::FileReadStream>(*path);
            return Value(java::NewRef(java::Lock(assetW)->Create(AssetState{std::move(stream)})));
        });

    for (auto c :
         std::initializer_list<std::shared_ptr<java::ClassImpl>>{bugly, keychain, asset, assetReader})
        out.push_back(std::move(c));
}

}  // namespace desktop
