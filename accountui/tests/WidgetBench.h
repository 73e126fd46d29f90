#pragma once
// A test-only bench for the account widgets, each on its own: a canvas with the widgets the account dialogs
// hold (a phone input with its area-code dropdown, a code input, a get-code button, a did-not-get-the-SMS
// button, a mail input with its resend button, a password input with its show-password button, a field with a
// clear button and a captcha panel), laid out apart so that a tap reaches each one. The bench is a JSON
// template made here, named "Bench", instantiated under the account UI's root (whose canvas draws it and
// whose action list steps the cooldowns); its widget components are those the account UI registers.
#include <string>

namespace widgetbench {

inline std::string Rect(float x, float y, float w, float h) {
    return R"({"type": "engine.ui.RectTransform", "fields": {"anchoredPosition": [)" + std::to_string(x) +
           ", " + std::to_string(y) + R"(], "sizeDelta": [)" + std::to_string(w) + ", " + std::to_string(h) +
           "]}}";
}
inline const char* kFillRect =
    R"({"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}})";

// A label; `pressable` when the label is what the pointer hits (the get-code button hides its image).
inline std::string Label(const std::string& text, bool pressable = false) {
    return R"({"name": "Label", "components": [)" + std::string(kFillRect) +
           R"(, {"type": "engine.ui.Text", "fields": {"text": ")" + text + R"(", "raycastTarget": )" +
           (pressable ? "true" : "false") + "}}]}";
}

// A button with its label; `extra` adds components (a widget) and `children` more children.
inline std::string Button(const std::string& name, float x, float y, const std::string& label,
                          const std::string& extra = "", const std::string& children = "",
                          bool pressableLabel = false) {
    return R"({"name": ")" + name + R"(", "components": [)" + Rect(x, y, 160, 40) +
           R"(, {"type": "engine.ui.Image"}, {"type": "engine.ui.Button"})" +
           (extra.empty() ? "" : ", " + extra) + R"(], "children": [)" + Label(label, pressableLabel) +
           (children.empty() ? "" : ", " + children) + "]}";
}

inline std::string Input(const std::string& path, const std::string& name, float x, float y) {
    return R"({"name": ")" + name + R"(", "components": [)" + Rect(x, y, 300, 40) +
           R"(, {"type": "engine.ui.Image"}, {"type": "engine.ui.InputField", "fields": {"textComponent": {"ref": ")" +
           path + R"(/Text"}, "placeholder": {"ref": ")" + path + R"(/Placeholder"}, "characterLimit": 64}}],
      "children": [{"name": "Text", "components": [)" +
           kFillRect + R"(, {"type": "engine.ui.Text", "fields": {"raycastTarget": false}}]},
        {"name": "Placeholder", "components": [)" +
           kFillRect + R"(, {"type": "engine.ui.Text", "fields": {"text": "", "raycastTarget": false}}]}]})";
}

inline std::string Dropdown(const std::string& path, const std::string& name, float x, float y) {
    const std::string item = path + "/Template/Viewport/Content/Item";
    return R"({"name": ")" + name + R"(", "components": [)" + Rect(x, y, 120, 40) +
           R"(, {"type": "engine.ui.Image"}, {"type": "DropdownWithRegion", "fields": {
        "captionText": {"ref": ")" +
           path + R"(/Label"}, "itemText": {"ref": ")" + item + R"(/ItemLabel"}}}],
      "children": [)" +
           Label("") + R"(,
        {"name": "Template", "active": false, "components": [
          {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 1], "sizeDelta": [0, 150]}},
          {"type": "engine.ui.Image"}],
         "children": [{"name": "Viewport", "components": [)" +
           kFillRect + R"(, {"type": "engine.ui.Image"}],
           "children": [{"name": "Content", "components": [
             {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 40]}}],
             "children": [{"name": "Item", "components": [
               {"type": "engine.ui.RectTransform", "fields": {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "sizeDelta": [0, 30]}},
               {"type": "engine.ui.Toggle", "fields": {"targetGraphic": {"ref": ")" +
           item + R"(/ItemBackground"}}}],
               "children": [
                 {"name": "ItemBackground", "components": [)" +
           kFillRect + R"(, {"type": "engine.ui.Image"}]},
                 {"name": "ItemLabel", "components": [)" +
           kFillRect + R"(, {"type": "engine.ui.Text", "fields": {"raycastTarget": false}}]}]}]}]}]}]})";
}

inline std::string Icon(const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [)" + Rect(60, 0, 20, 20) +
           R"(, {"type": "engine.ui.Image", "fields": {"raycastTarget": false}}]})";
}

inline std::string BenchJson() {
    const std::string ns = "KVPublic.OlSdk.Plinth.UI.Common.";
    return R"({"name": "Bench", "layer": "UI", "components": [)" + std::string(kFillRect) + R"(],
      "children": [)" +
           Dropdown("DropdownAreaCode", "DropdownAreaCode", -500, 300) + ",\n" +
           Input("InputFieldPhone", "InputFieldPhone", -200, 300) + ",\n" +
           Button("ButtonGetCode", 200, 300, "获取验证码", R"({"type": ")" + ns + R"(ButtonRequestSMSCode"})",
                  "", true) +
           ",\n" +
           Button("ButtonNoGetSMS", 400, 300, "收不到短信", R"({"type": ")" + ns + R"(ButtonNoGetSMS"})") +
           ",\n" + Input("InputFieldMail", "InputFieldMail", -200, 200) + ",\n" +
           Button("ButtonResend", 200, 200, "重新发送",
                  R"({"type": ")" + ns + R"(ButtonResendEmail"}, {"type": "engine.Animator"})") +
           ",\n" + Input("InputFieldPassword", "InputFieldPassword", -200, 100) + ",\n" +
           Button("ButtonViewPassword", 200, 100, "", R"({"type": ")" + ns + R"(ButtonViewPassword"})",
                  Icon("ImageShowPassword") + ", " + Icon("ImageHiddenPassword")) +
           ",\n" + Input("InputFieldClear", "InputFieldClear", -200, 0) + ",\n" +
           Button("ButtonEmpty", 200, 0, "x", R"({"type": ")" + ns + R"(ButtonEmptyInput"})") + ",\n" +
           R"({"name": "PanelCaptcha", "active": false, "components": [)" + Rect(0, -200, 700, 100) +
           R"(, {"type": ")" + ns + R"(PanelCaptcha"}], "children": [)" +
           Input("PanelCaptcha/InputFieldVerificationCode", "InputFieldVerificationCode", -200, 0) + ",\n" +
           R"({"name": "ButtonChangeVerificationCode", "components": [)" + Rect(200, 0, 120, 38) +
           R"(, {"type": "engine.ui.Image"}, {"type": "engine.ui.Button"}], "children": [{"name": "Image", "active": false, "components": [)" +
           kFillRect + R"(, {"type": "engine.ui.Image", "fields": {"raycastTarget": false}}]}]})" + "]}]}";
}

}  // namespace widgetbench
