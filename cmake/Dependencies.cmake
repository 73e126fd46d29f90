# Every outside library the project links, found once for all folders.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
# Glyph outlines and their rasterising for the UI's texts (engine/ui/GlyphCache).
find_package(Freetype REQUIRED)
find_package(CURL REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# A second cipher library, only for tests that check our DES, MD5 and RC4 against an independent implementation.
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
# XML documents (the level editor's catalogues), wrapped by engine/xml.
find_package(pugixml REQUIRED)
# The command-line parser of the tools and gamehost (header-only).
find_package(CLI11 2 REQUIRED)

# Protocol buffers: the runtime behind the Lua "pb" module (descriptors, dynamic messages).
# protoc (target protobuf::protoc) makes the descriptor sets of the tests and the C++ of the payment messages
# (payment/CMakeLists.txt).
find_package(Protobuf 3 REQUIRED)

# The Lua 5.1 C modules of Debian's lua-cjson-dev, lua-lpeg-dev and lua-socket-dev, linked statically into the
# host (LuaJIT provides the Lua 5.1 C API they are built for).
foreach(module cjson lpeg socket mime)
  string(TOUPPER ${module} upper)
  find_library(LUA51_${upper}_ARCHIVE NAMES liblua5.1-${module}.a REQUIRED)
  add_library(Lua51::${module} STATIC IMPORTED)
  set_target_properties(Lua51::${module} PROPERTIES IMPORTED_LOCATION ${LUA51_${upper}_ARCHIVE}
                                                    INTERFACE_LINK_LIBRARIES PkgConfig::LUAJIT)
endforeach()
