#pragma once
// The framework's part of the program's start, after the binding layer's (docs/architecture.md, "Installs").
//
// InstallFramework registers the framework's component types that templates and scenes name: the localised
// items "VAvivozozo.LanguageTextItem", "VAvivozozo.LanguageInputItem", "VAvivozozo.LanguageImageItem",
// "VAvivozozo.LanguageSpriteItem", "VAvivozozo.LanguageLaunchImageItem" and "LanguageResourceItem", and the
// audio components "VAvivozozo.AudioMgr", "VAvivozozo.SoundAgent", "VAvivozozo.PlacedSoundAgent",
// "GameObjectSound", "GameObject3DSound" and "VAvivozozo.AnimationSoundEvent". It registers the framework's
// binding entries for the Lua host, in this order: "resources" (the resource manager), "framework" (the
// framework core), "language" (the language tables), "bugly" (the crash-report bridge) and "audio". It points
// the settings manager's language toggle at VAvivozozo::LanguageMgr, and adds the framework's desktop Java
// classes (framework/java/FrameworkClasses.h: the crash-report proxy, the keychain, the packaged-asset
// reader).
//
// The hooks that need the boot side (Utility's JSON-to-Lua converter, BuglyMgr's version source, the resource
// manager's package assets) are InstallBoot's. The program calls InstallFramework once at start; every test
// binary of the framework and above calls it before its first test. Calling it again does nothing new.
namespace VAvivozozo {
void InstallFramework();
}  // namespace VAvivozozo
