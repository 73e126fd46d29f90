// The Android framework classes the system calls, the engine's player class and the activity that hosts the
// engine, as the desktop has them: files and folders are the device facts' folders, an install intent goes to
// engine::InstallPackage, the clipboard is the device facts' clipboard, and no other app is installed.
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/java/ClassDef.h"
#include "engine/java/DesktopClasses.h"

namespace engine::java {

namespace {

constexpr const char* kActivityClass = "org.gamehost.player.PlayerActivity";
constexpr const char* kActionView = "android.intent.action.VIEW";
constexpr const char* kActionMain = "android.intent.action.MAIN";
constexpr int32_t kFlagActivityNewTask = 0x10000000;
constexpr const char* kApkType = "application/vnd.android.package-archive";
constexpr const char* kClipboardService = "clipboard";

// Holds the path just as the constructor got it. getPath answers it unchanged, while
// getAbsolutePath and exists resolve it against the device's working directory at the time of the
// call.
struct FileState {
    std::string path;
};

struct UriState {
    std::string text;
    std::string path;  // file URIs
};

// Empty strings mean "not set" here. startActivity relies on that: an empty dataPath means there
// is no file to install.
struct IntentState {
    std::string action;
    std::string data;      // the data URI's text
    std::string dataPath;  // the path of a file URI
    std::string type;
    int32_t flags = 0;
    std::string package;
    std::string className;
};

struct ClipState {
    std::string text;
};

// The state of argument i, an object of class `cls` made by a ClassDef; another class is a
// java.lang.ClassCastException, null a java.lang.NullPointerException.
template <class T>
T& StateOf(const Invocation& inv, size_t i, std::string_view cls) {
    // Two things must hold before State<T> is used: the class name must match and the std::any
    // must hold a T. The name alone would not do, since an instance can exist before its state has
    // been set. The returned reference points into the object itself, so changes made through it
    // are seen by the other holders of that object.
    auto object = inv.ObjectAs<Instance>(i);
    if (!object) ThrowNullPointer("argument " + std::to_string(i) + " of " + inv.Member() + " is null");
    if (object->ClassName() != cls || !std::any_cast<T>(&object->StateAny()))
        ThrowJava("java.lang.ClassCastException",
                  object->ClassName() + " cannot be cast to " + std::string(cls));
    return object->State<T>();
}

std::string Absolute(const std::string& path) {
    // An absolute path comes back unchanged; any other is joined to the device's working
    // directory, which is read anew at each call.
    return files::IsAbsolute(path) ? path : files::Combine(Device().workingDirectory, path);
}

// java.lang.String: new String(text).
class StringClass : public ClassImpl {
public:
    StringClass() : ClassImpl("java.lang.String") {}
    std::shared_ptr<ObjectImpl> New(Invocation& inv) override {
        // Fits lets null through for a String, so new String(null) gets past this check and ends
        // in Text as a NullPointerException. An int argument, or a second argument, is a missing
        // constructor instead.
        if (inv.ArgCount() != 1 || !inv.Arg(0).Fits(Type::String)) ThrowNoSuchMethod(inv);
        return std::make_shared<StringObject>(Text(inv, 0));
    }
};

// Tells two failures apart for the array methods below: a null argument is a NullPointerException,
// an object of another kind an IllegalArgumentException.
std::shared_ptr<ArrayObject> ArrayOf(const Invocation& inv, size_t i) {
    const auto& object = inv.Object(i);
    if (!object) ThrowNullPointer("the array of " + inv.Member() + " is null");
    auto array = std::dynamic_pointer_cast<ArrayObject>(object);
    if (!array) ThrowJava("java.lang.IllegalArgumentException", "Argument is not an array");
    return array;
}

size_t IndexIn(const Invocation& inv, size_t i, const ArrayObject& array) {
    int32_t index = inv.Arg(i).Int();
    // The sign is tested before the cast, because -1 cast to size_t would become a huge number.
    // With three elements the valid indexes are 0 to 2; index 3 throws with "length=3; index=3".
    if (index < 0 || static_cast<size_t>(index) >= array.Elements().size())
        ThrowJava("java.lang.ArrayIndexOutOfBoundsException",
                  "length=" + std::to_string(array.Elements().size()) + "; index=" + std::to_string(index));
    return static_cast<size_t>(index);
}

}  // namespace

// Reads an argument that must be a string. Null is refused here with a message naming the argument
// and the method; another kind is refused by Value::String as a ClassCastException. The reference
// points into the invocation's argument, so copy the text if it has to outlive the call.
const std::string& Text(const Invocation& inv, size_t i) {
    const Value& v = inv.Arg(i);
    if (v.IsNull()) ThrowNullPointer("argument " + std::to_string(i) + " of " + inv.Member() + " is null");
    return v.String();
}

namespace detail {

// Builds the class definitions and appends them to out. A method is a Java-like signature string
// with a lambda; an object's data sits in its Instance as a std::any holding one of the state
// structs above. Lambdas that make objects of a class hold that class weakly, and the objects
// reach the caller as new handles from NewRef.
void AddAndroidClasses(std::vector<std::shared_ptr<ClassImpl>>& out) {
    // java.io.File
    auto file = ClassDef::Make("java.io.File");
    std::weak_ptr<ClassDef> fileW = file;
    file->Constructor("(String)",
                      [](Instance& self, Invocation& inv) { self.StateAny() = FileState{Text(inv, 0)}; })
        .Method("String getAbsolutePath()",
                [](Instance& self, Invocation&) { return Value(Absolute(self.State<FileState>().path)); })
        .Method("String getPath()",
                [](Instance& self, Invocation&) { return Value(self.State<FileState>().path); })
        .Method("boolean exists()", [](Instance& self, Invocation&) {
            // True for a folder as well as for a file.
            const std::string path = Absolute(self.State<FileState>().path);
            return Value(files::FileExists(path) || files::FolderExists(path));
        });

    // android.net.Uri
    auto uri = ClassDef::Make("android.net.Uri");
    // The lambda of fromFile is stored inside uri itself. Capturing the shared pointer there would
    // make a cycle, and the class would never be freed.
    std::weak_ptr<ClassDef> uriW = uri;
    uri->Static("Uri fromFile(File)",
                [uriW](Invocation& inv) {
                    std::string path = Absolute(StateOf<FileState>(inv, 0, "java.io.File").path);
                    return Value(NewRef(Lock(uriW)->Create(UriState{"file://" + path, path})));
                })
        .Method("String toString()",
                [](Instance& self, Invocation&) { return Value(self.State<UriState>().text); })
        .Method("String getPath()",
                [](Instance& self, Invocation&) { return Value(self.State<UriState>().path); });

    // android.content.Intent
    auto intent = ClassDef::Make("android.content.Intent");
    std::weak_ptr<ClassDef> intentW = intent;
    // NewRef gives out a new handle at each call, though the object stays the same. A chain of
    // three builder calls therefore yields three more handles to one intent, and each has to be
    // released by whoever receives it.
    auto self = [](Instance& me) {
        return Value(NewRef(me.shared_from_this()));
    };  // builder calls answer the intent
    intent->Field("ACTION_VIEW", Value(kActionView))
        .Field("ACTION_MAIN", Value(kActionMain))
        .Field("FLAG_ACTIVITY_NEW_TASK", Value(kFlagActivityNewTask))
        .Constructor("()", [](Instance& me, Invocation&) { me.StateAny() = IntentState{}; })
        .Constructor("(String)",
                     [](Instance& me, Invocation& inv) {
                         IntentState st;
                         // A null action is accepted and leaves the action empty.
                         if (!inv.Arg(0).IsNull()) st.action = inv.Arg(0).String();
                         me.StateAny() = st;
                     })
        .Method("Intent setDataAndType(Uri, String)",
                [self](Instance& me, Invocation& inv) {
                    IntentState& st = me.State<IntentState>();
                    // Old data is cleared first, so that a null Uri removes what an earlier call
                    // had set.
                    st.data.clear();
                    st.dataPath.clear();
                    if (!inv.Arg(0).IsNull()) {
                        const UriState& u = StateOf<UriState>(inv, 0, "android.net.Uri");
                        st.data = u.text;
                        st.dataPath = u.path;
                    }
                    // A null type is stored as an empty string, which can't equal the package type
                    // that startActivity looks for.
                    st.type = inv.Arg(1).IsNull() ? "" : inv.Arg(1).String();
                    return self(me);
                })
        .Method("Intent addFlags(int)",
                [self](Instance& me, Invocation& inv) {
                    // Flags add up: a bit set by an earlier call stays set.
                    me.State<IntentState>().flags |= inv.Arg(0).Int();
                    return self(me);
                })
        .Method("Intent setClassName(String, String)", [self](Instance& me, Invocation& inv) {
            IntentState& st = me.State<IntentState>();
            // Both names go through Text, so null is an error here, unlike the null Uri and null
            // type above.
            st.package = Text(inv, 0);
            st.className = Text(inv, 1);
            return self(me);
        });

    // android.content.ClipData, android.content.ClipboardManager
    auto clip = ClassDef::Make("android.content.ClipData");
    std::weak_ptr<ClassDef> clipW = clip;
    clip->Static("ClipData newPlainText(CharSequence, CharSequence)", [clipW](Invocation& inv) {
        // Argument 0, the label, is not kept. A null text becomes an empty clip.
        std::string text = inv.Arg(1).IsNull() ? "" : inv.Arg(1).String();
        return Value(NewRef(Lock(clipW)->Create(ClipState{std::move(text)})));
    });
    auto clipboard = ClassDef::Make("android.content.ClipboardManager");
    std::weak_ptr<ClassDef> clipboardW = clipboard;
    clipboard->Method("void setPrimaryClip(ClipData)", [](Instance&, Invocation& inv) {
        // The text goes straight into the device facts. The manager object has no state of its
        // own, which is why getSystemService can make a new one at each call.
        Device().clipboard = StateOf<ClipState>(inv, 0, "android.content.ClipData").text;
        return Value();
    });

    // android.app.Activity: the constants the system reads from it.
    auto activityBase = ClassDef::Make("android.app.Activity");
    activityBase->Field("CLIPBOARD_SERVICE", Value(kClipboardService));

    // android.content.pm.PackageManager: the only app installed is this one.
    auto packages = ClassDef::Make("android.content.pm.PackageManager");
    std::weak_ptr<ClassDef> packagesW = packages;
    packages->Method("Intent getLaunchIntentForPackage(String)", [intentW](Instance&, Invocation& inv) {
        const std::string& name = Text(inv, 0);
        // Another package name gets null. A null name has already thrown in Text.
        if (name != Device().applicationIdentifier) return Value();
        // Without a class name, type or data path: handing this intent to startActivity does
        // nothing, because its action is MAIN and not VIEW.
        IntentState st;
        st.action = kActionMain;
        st.package = name;
        return Value(NewRef(Lock(intentW)->Create(st)));
    });

    // The activity that hosts the engine.
    auto activityClass = ClassDef::Make(kActivityClass);
    activityClass
        ->Method("File getExternalFilesDir(String)",
                 [fileW](Instance&, Invocation& inv) {
                     std::string dir = Device().externalFilesPath;
                     // With a null type the answer is the root folder itself; otherwise it is the
                     // folder of that name within it.
                     if (!inv.Arg(0).IsNull()) dir = files::JoinInside(dir, inv.Arg(0).String());
                     try {
                         // Created before the File is handed out, so the caller can write there at
                         // once. An IoError becomes a null answer; other exceptions go on to the
                         // bridge, which turns them into Java exceptions.
                         files::CreateFolder(dir);
                     } catch (const IoError&) {
                         return Value();  // as Android answers when the shared storage is not available
                     }
                     return Value(NewRef(Lock(fileW)->Create(FileState{dir})));
                 })
        .Method("void startActivity(Intent)",
                [](Instance&, Invocation& inv) {
                    const IntentState& st = StateOf<IntentState>(inv, 0, "android.content.Intent");
                    // All three conditions are needed: a VIEW action, the package type and a file
                    // path. An intent that misses one is ignored without an exception.
                    if (st.action == kActionView && st.type == kApkType && !st.dataPath.empty())
                        InstallPackage(st.dataPath);
                    return Value();
                })
        .Method("Object getSystemService(String)",
                [clipboardW](Instance&, Invocation& inv) {
                    if (Text(inv, 0) != kClipboardService) return Value();
                    return Value(NewRef(Lock(clipboardW)->Create()));
                })
        .Method("PackageManager getPackageManager()",
                [packagesW](Instance&, Invocation&) { return Value(NewRef(Lock(packagesW)->Create())); })
        .Method("String getPackageName()",
                [](Instance&, Invocation&) { return Value(Device().applicationIdentifier); });
    // Made once and captured by the player's field below, so repeated reads of that field give new
    // handles to one and the same activity. The strong capture keeps it alive as long as the
    // player class keeps the field.
    std::shared_ptr<Instance> activity = activityClass->Create();

    // The engine's player class.
    auto player = ClassDef::Make(kPlayerClass);
    player->Field(kCurrentActivityField, [activity](Invocation&) { return Value(NewRef(activity)); });

    // java.lang.reflect.Array over object arrays.
    auto array = ClassDef::Make("java.lang.reflect.Array");
    array
        ->Static("Object newInstance(Class, int)",
                 [](Invocation& inv) {
                     auto cls = inv.ObjectAs<ClassObject>(0);
                     if (!cls) ThrowNullPointer("newInstance of a null class");
                     int32_t n = inv.Arg(1).Int();
                     // Must come before the cast to size_t, where a negative length would turn
                     // into a huge one.
                     if (n < 0) ThrowJava("java.lang.NegativeArraySizeException", std::to_string(n));
                     return Value(NewRef(std::make_shared<ArrayObject>(cls->Name(), static_cast<size_t>(n))));
                 })
        .Static("void set(Object, int, Object)",
                [](Invocation& inv) {
                    auto a = ArrayOf(inv, 0);
                    size_t i = IndexIn(inv, 1, *a);
                    const auto& element = inv.Object(2);
                    // The class names must be equal, with no notion of a subclass. An array of
                    // android.net.Uri takes a Uri or null and refuses a java.io.File; an array of
                    // java.lang.Object takes any object.
                    if (element && a->ComponentClass() != "java.lang.Object" &&
                        element->ClassName() != a->ComponentClass())
                        ThrowJava("java.lang.IllegalArgumentException", "array element type mismatch");
                    a->Elements()[i] = element;
                    return Value();
                })
        .Static("Object get(Object, int)",
                [](Invocation& inv) {
                    auto a = ArrayOf(inv, 0);
                    // For an empty slot NewRef answers a null handle, and Value turns that into a
                    // Java null.
                    return Value(NewRef(a->Elements()[IndexIn(inv, 1, *a)]));
                })
        .Static("int getLength(Object)", [](Invocation& inv) {
            return Value(static_cast<int32_t>(ArrayOf(inv, 0)->Elements().size()));
        });

    // An initializer list hands out its elements as const, so c is a copy, and that copy is then
    // moved into out.
    for (auto c : std::initializer_list<std::shared_ptr<ClassImpl>>{
             file, uri, intent, clip, clipboard, activityBase, packages, activityClass, player, array,
             std::make_shared<StringClass>()})
        out.push_back(std::move(c));
}

}  // namespace detail

}  // namespace engine::java
