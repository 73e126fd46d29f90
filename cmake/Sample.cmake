# The build of the sample game (app/sample/) into an application package folder and an update for the
# update server. Layout (docs/formats.md, "The sample application package"):
#
#   build/app/Resources, Scenes, config     the built-in templates and scenes, the settings file (copies)
#   build/app/assets/                       the package's assets: update.ini, copy_res/ini/tg.id, k27mini.zip,
#                                           k27.zip
#   build/sample/abs/                       every bundle as the persistent asset folder holds it once installed
#   build/sample/server/                    the update for the update server: update.ini, patch/6/...
#
# Every step is a custom command with its inputs listed, so a change rebuilds only what depends on it.

set(GH_SAMPLE_SRC ${CMAKE_SOURCE_DIR}/app/sample)
set(GH_SAMPLE_WORK ${CMAKE_BINARY_DIR}/sample)
set(GH_SAMPLE_PACKAGE ${CMAKE_BINARY_DIR}/app)
set(GH_SAMPLE_SECRETS ${CMAKE_SOURCE_DIR}/app/config/secrets.ini)
set(abs ${GH_SAMPLE_WORK}/abs)

# The package folder holds only the package: build files that a build tree of the earlier layout (app/'s
# own build folder at the same place) left there go.
if(NOT CMAKE_CURRENT_BINARY_DIR STREQUAL GH_SAMPLE_PACKAGE)
  file(GLOB leftovers ${GH_SAMPLE_PACKAGE}/CMakeFiles ${GH_SAMPLE_PACKAGE}/cmake_install.cmake
       ${GH_SAMPLE_PACKAGE}/CTestTestfile.cmake ${GH_SAMPLE_PACKAGE}/test_app*.cmake)
  if(leftovers)
    file(REMOVE_RECURSE ${leftovers})
  endif()
endif()

set(sample_outputs)

# ---- asset bundles: one per folder of bundles/ (luaconfig apart: it is encrypted)
file(GLOB_RECURSE bundle_files CONFIGURE_DEPENDS ${GH_SAMPLE_SRC}/bundles/*)
set(bundle_names)
foreach(f ${bundle_files})
  file(RELATIVE_PATH rel ${GH_SAMPLE_SRC}/bundles ${f})
  string(REGEX MATCH "^[^/]+" name "${rel}")
  list(APPEND bundle_names ${name})
endforeach()
list(REMOVE_DUPLICATES bundle_names)
list(SORT bundle_names)
foreach(name ${bundle_names})
  set(inputs ${bundle_files})
  list(FILTER inputs INCLUDE REGEX "/bundles/${name}/")
  if(name STREQUAL "luaconfig")
    add_custom_command(
      OUTPUT ${abs}/luaconfig
      COMMAND ${CMAKE_COMMAND} -E make_directory ${GH_SAMPLE_WORK}/tmp
      COMMAND $<TARGET_FILE:bundletool> pack ${GH_SAMPLE_SRC}/bundles/luaconfig ${GH_SAMPLE_WORK}/tmp/luaconfig
              --name luaconfig
      COMMAND ${CMAKE_COMMAND} -DPKGCRYPT=$<TARGET_FILE:pkgcrypt> -DSECRETS=${GH_SAMPLE_SECRETS}
              -DFILE=${GH_SAMPLE_WORK}/tmp/luaconfig -P ${CMAKE_SOURCE_DIR}/cmake/EncryptLuaList.cmake
      COMMAND ${CMAKE_COMMAND} -E make_directory ${abs}
      COMMAND ${CMAKE_COMMAND} -E rename ${GH_SAMPLE_WORK}/tmp/luaconfig ${abs}/luaconfig
      DEPENDS ${inputs} bundletool pkgcrypt ${GH_SAMPLE_SECRETS} ${CMAKE_SOURCE_DIR}/cmake/EncryptLuaList.cmake
      COMMENT "sample: bundle list luaconfig (encrypted)"
      VERBATIM)
  else()
    add_custom_command(
      OUTPUT ${abs}/${name}
      COMMAND $<TARGET_FILE:bundletool> pack ${GH_SAMPLE_SRC}/bundles/${name} ${abs}/${name} --name ${name}
      DEPENDS ${inputs} bundletool
      COMMENT "sample: bundle ${name}"
      VERBATIM)
  endif()
  list(APPEND sample_outputs ${abs}/${name})
endforeach()

# ---- the Lua bundles: luapack's naming rule (a script of the top folder is in "lua", one of a/b in "lua_a_b")
file(GLOB_RECURSE lua_scripts CONFIGURE_DEPENDS ${GH_SAMPLE_SRC}/lua/*.lua)
file(GLOB_RECURSE lua_patch_scripts CONFIGURE_DEPENDS ${GH_SAMPLE_SRC}/patch/lua/*.lua)
file(GLOB layer_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lua/scripts/*.lua)
set(lua_bundles)
foreach(f ${lua_scripts})
  file(RELATIVE_PATH rel ${GH_SAMPLE_SRC}/lua ${f})
  get_filename_component(dir "${rel}" DIRECTORY)
  if(dir STREQUAL "")
    list(APPEND lua_bundles lua)
  else()
    string(TOLOWER "${dir}" dir)
    string(REPLACE "/" "_" dir "${dir}")
    list(APPEND lua_bundles lua_${dir})
  endif()
endforeach()
list(REMOVE_DUPLICATES lua_bundles)
set(lua_packed)
set(lua_installed)
foreach(b ${lua_bundles})
  list(APPEND lua_packed ${GH_SAMPLE_WORK}/lua/${b})
  list(APPEND lua_installed ${abs}/${b})
endforeach()
add_custom_command(
  OUTPUT ${lua_packed}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${GH_SAMPLE_WORK}/lua
  COMMAND $<TARGET_FILE:luapack> ${GH_SAMPLE_SRC}/lua ${GH_SAMPLE_WORK}/lua --secrets ${GH_SAMPLE_SECRETS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${abs}
  COMMAND ${CMAKE_COMMAND} -E copy ${lua_packed} ${abs}
  BYPRODUCTS ${lua_installed}
  DEPENDS ${lua_scripts} ${layer_scripts} luapack ${GH_SAMPLE_SECRETS}
  COMMENT "sample: Lua bundles"
  VERBATIM)
list(APPEND sample_outputs ${lua_packed})

# ---- the manifest bundle
add_custom_command(
  OUTPUT ${abs}/assetbundles
  COMMAND $<TARGET_FILE:bundletool> manifest ${GH_SAMPLE_SRC}/assetbundles.deps ${abs}/assetbundles
  DEPENDS ${GH_SAMPLE_SRC}/assetbundles.deps bundletool
  COMMENT "sample: manifest bundle"
  VERBATIM)
list(APPEND sample_outputs ${abs}/assetbundles)

# ---- other files of the full package
add_custom_command(
  OUTPUT ${abs}/extra/data.bin
  COMMAND ${CMAKE_COMMAND} -E copy ${GH_SAMPLE_SRC}/extra/data.bin ${abs}/extra/data.bin
  DEPENDS ${GH_SAMPLE_SRC}/extra/data.bin
  VERBATIM)

# ---- the first-run packages: k27mini.zip (what the launch screen needs), k27.zip (everything)
set(mini_entries assetbundles)
foreach(name ui_launch_prefab ui_launch_tips multilanguage ui_common)
  if(name IN_LIST bundle_names)
    list(APPEND mini_entries ${name})
  endif()
endforeach()
set(full_entries assetbundles ${bundle_names} ${lua_bundles} extra)
list(REMOVE_DUPLICATES full_entries)
set(mini_inputs)
foreach(e ${mini_entries})
  list(APPEND mini_inputs ${abs}/${e})
endforeach()
set(full_inputs ${abs}/extra/data.bin)
foreach(e ${full_entries})
  if(NOT e STREQUAL "extra")
    list(APPEND full_inputs ${abs}/${e})
  endif()
endforeach()
set(package_assets ${GH_SAMPLE_PACKAGE}/assets)
add_custom_command(
  OUTPUT ${package_assets}/k27mini.zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${package_assets}
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${abs} -DOUT=${package_assets}/k27mini.zip "-DENTRIES=${mini_entries}"
          -P ${CMAKE_SOURCE_DIR}/cmake/MakePackage.cmake
  DEPENDS ${mini_inputs} ${CMAKE_SOURCE_DIR}/cmake/MakePackage.cmake
  COMMENT "sample: k27mini.zip"
  VERBATIM)
add_custom_command(
  OUTPUT ${package_assets}/k27.zip ${abs}/update.ini
  COMMAND ${CMAKE_COMMAND} -E make_directory ${package_assets}
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${abs} -DOUT=${package_assets}/k27.zip "-DENTRIES=${full_entries}"
          -DINI=${GH_SAMPLE_SRC}/assets/update.ini -P ${CMAKE_SOURCE_DIR}/cmake/MakePackage.cmake
  DEPENDS ${full_inputs} ${GH_SAMPLE_SRC}/assets/update.ini ${CMAKE_SOURCE_DIR}/cmake/MakePackage.cmake
  COMMENT "sample: k27.zip"
  VERBATIM)
list(APPEND sample_outputs ${package_assets}/k27mini.zip ${package_assets}/k27.zip)

# ---- the package's own files, built-in resources and scenes
file(GLOB_RECURSE package_files CONFIGURE_DEPENDS ${GH_SAMPLE_SRC}/assets/*)
foreach(f ${package_files})
  file(RELATIVE_PATH rel ${GH_SAMPLE_SRC}/assets ${f})
  add_custom_command(
    OUTPUT ${package_assets}/${rel}
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${package_assets}/${rel}
    DEPENDS ${f}
    VERBATIM)
  list(APPEND sample_outputs ${package_assets}/${rel})
endforeach()
foreach(folder Resources Scenes config)
  file(GLOB_RECURSE builtin_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/${folder}/*)
  foreach(f ${builtin_files})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/app ${f})
    add_custom_command(
      OUTPUT ${GH_SAMPLE_PACKAGE}/${rel}
      COMMAND ${CMAKE_COMMAND} -E copy ${f} ${GH_SAMPLE_PACKAGE}/${rel}
      DEPENDS ${f}
      VERBATIM)
    list(APPEND sample_outputs ${GH_SAMPLE_PACKAGE}/${rel})
  endforeach()
endforeach()

# ---- the update for the server: patch 6 ("lua_game" and "multilanguage" changed, "lua" as it was; the
#      digest of "lua_game" in lower case)
set(new ${GH_SAMPLE_WORK}/new)
add_custom_command(
  OUTPUT ${GH_SAMPLE_WORK}/patchlua/lua_game
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${GH_SAMPLE_WORK}/patchsrc ${GH_SAMPLE_WORK}/patchlua
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${GH_SAMPLE_SRC}/lua ${GH_SAMPLE_WORK}/patchsrc
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${GH_SAMPLE_SRC}/patch/lua ${GH_SAMPLE_WORK}/patchsrc
  COMMAND $<TARGET_FILE:luapack> ${GH_SAMPLE_WORK}/patchsrc ${GH_SAMPLE_WORK}/patchlua --secrets
          ${GH_SAMPLE_SECRETS}
  DEPENDS ${lua_scripts} ${lua_patch_scripts} ${layer_scripts} luapack ${GH_SAMPLE_SECRETS}
  COMMENT "sample: patched Lua bundles"
  VERBATIM)
file(GLOB patch_language CONFIGURE_DEPENDS ${GH_SAMPLE_SRC}/patch/bundles/multilanguage/*)
add_custom_command(
  OUTPUT ${GH_SAMPLE_WORK}/server/update.ini
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${new} ${GH_SAMPLE_WORK}/server
  COMMAND ${CMAKE_COMMAND} -E make_directory ${new}
  COMMAND $<TARGET_FILE:bundletool> pack ${GH_SAMPLE_SRC}/patch/bundles/multilanguage ${new}/multilanguage
          --name multilanguage
  COMMAND ${CMAKE_COMMAND} -E copy ${GH_SAMPLE_WORK}/patchlua/lua_game ${abs}/lua ${new}
  COMMAND ${CMAKE_COMMAND} -E copy ${GH_SAMPLE_SRC}/patch/update.ini ${new}/update.ini
  COMMAND $<TARGET_FILE:mkupdate> ${abs} ${new} ${GH_SAMPLE_WORK}/server
  COMMAND ${CMAKE_COMMAND} -DFILE=${GH_SAMPLE_WORK}/server/patch/6/patch.txt -DKEY=lua_game
          -P ${CMAKE_SOURCE_DIR}/cmake/LowerCaseDigest.cmake
  DEPENDS ${GH_SAMPLE_WORK}/patchlua/lua_game ${abs}/update.ini ${lua_packed} ${patch_language}
          ${GH_SAMPLE_SRC}/patch/update.ini bundletool mkupdate ${CMAKE_SOURCE_DIR}/cmake/LowerCaseDigest.cmake
  COMMENT "sample: update server's patch"
  VERBATIM)
list(APPEND sample_outputs ${GH_SAMPLE_WORK}/server/update.ini)

add_custom_target(sample ALL DEPENDS ${sample_outputs})
