/*
 * Copies a text to the Android clipboard by building a clip and passing it to the clipboard
 * service, with the Java handles released on the way out.
 */
#include "services/share/NativeClipboard.h"

#include "services/share/JavaHandles.h"

namespace KVPublic::Share {

using engine::java::ClassRef;
using engine::java::ObjectRef;

void NativeClipboard::AndroidSetTextToClipboard(const std::string& text) {
    static const ClassRef clipData("android.content.ClipData");
    static const ClassRef activityClass("android.app.Activity");
    // Declared before the handles it keeps, so an exception from a later call still releases those
    // taken so far.
    JavaHandles handles;
    ObjectRef clip = handles.Keep(clipData.CallStatic<ObjectRef>("newPlainText", nullptr, text));
    ObjectRef activity = handles.Keep(engine::java::CurrentActivity());
    ObjectRef service = handles.Keep(activity.Call<ObjectRef>(
        "getSystemService", activityClass.GetStatic<std::string>("CLIPBOARD_SERVICE")));
    service.Call("setPrimaryClip", clip);
}

}  // namespace KVPublic::Share
