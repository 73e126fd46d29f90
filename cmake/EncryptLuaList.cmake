# Encrypts a file in place with pkgcrypt's fast form under the Lua bundle key, read here from the settings
# file, so that the key never appears in the build's command lines or its log.
#   cmake -DPKGCRYPT=<tool> -DSECRETS=<secrets.ini> -DFILE=<file> -P EncryptLuaList.cmake
cmake_minimum_required(VERSION 3.20)
file(STRINGS "${SECRETS}" key_line REGEX "^LuaBundleKey=")
string(REGEX REPLACE "^LuaBundleKey=" "" key "${key_line}")
if(key STREQUAL "")
  message(FATAL_ERROR "${SECRETS} has no LuaBundleKey")
endif()
execute_process(COMMAND "${PKGCRYPT}" encrypt --key "${key}" "${FILE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkgcrypt could not encrypt ${FILE}")
endif()
