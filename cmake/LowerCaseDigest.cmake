# Writes the digest of one key of a patch list in lower case, in place: the sample's patch list then proves
# that devices compare digests without regard to letter case.
#   cmake -DFILE=<patch.txt> -DKEY=<key> -P LowerCaseDigest.cmake
cmake_minimum_required(VERSION 3.20)
file(READ "${FILE}" text)
string(REGEX MATCH "\n${KEY}=([0-9A-Fa-f]+)" line "${text}")
if(line STREQUAL "")
  message(FATAL_ERROR "${FILE} has no digest for ${KEY}")
endif()
string(TOLOWER "${CMAKE_MATCH_1}" lower)
string(REPLACE "${line}" "\n${KEY}=${lower}" text "${text}")
file(WRITE "${FILE}.part" "${text}")
file(RENAME "${FILE}.part" "${FILE}")
