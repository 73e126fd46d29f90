# Writes a first-run package: a zip of files of a staging folder, each entry named by its path below it.
#   cmake -DSTAGE=<folder> -DOUT=<zip> -DENTRIES=<a;b;c/> [-DINI=<update.ini>] -P MakePackage.cmake
# With INI, the package's own manifest copy "update.ini" is written at the top of the staging folder first:
# the text of INI followed by "[MD5]" (the upper-case MD5 digest of every file the entries hold, folders
# walked) and "[SIZE]" (their sizes in bytes), keys being the paths below the staging folder with "/"
# between folders; it is the zip's first entry. A folder in ENTRIES gives a folder entry and then its files.
# The zip is written beside OUT and renamed over it, so a failed run never leaves a part in its place.
cmake_minimum_required(VERSION 3.20)
foreach(v STAGE OUT ENTRIES)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "MakePackage: ${v} is required")
  endif()
endforeach()
find_program(ZIP zip REQUIRED)

set(files)
foreach(e ${ENTRIES})
  if(IS_DIRECTORY "${STAGE}/${e}")
    file(GLOB_RECURSE inside RELATIVE "${STAGE}" "${STAGE}/${e}/*")
    list(SORT inside)
    list(APPEND files ${inside})
  elseif(EXISTS "${STAGE}/${e}")
    list(APPEND files "${e}")
  else()
    message(FATAL_ERROR "MakePackage: ${STAGE}/${e} does not exist")
  endif()
endforeach()

set(names ${ENTRIES})
if(DEFINED INI)
  file(READ "${INI}" text)
  string(APPEND text "\n[MD5]\n")
  set(sizes "\n[SIZE]\n")
  foreach(f ${files})
    file(MD5 "${STAGE}/${f}" digest)
    string(TOUPPER "${digest}" digest)
    file(SIZE "${STAGE}/${f}" size)
    string(APPEND text "${f}=${digest}\n")
    string(APPEND sizes "${f}=${size}\n")
  endforeach()
  file(WRITE "${STAGE}/update.ini" "${text}${sizes}")
  list(PREPEND names update.ini)
endif()

set(tmp "${OUT}.part")
file(REMOVE "${tmp}")
# -r: a folder gives its own entry ("extra/") and then its files; -X: no extra file attributes.
execute_process(COMMAND ${ZIP} -X -q -r "${tmp}" ${names} WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${tmp}")
  message(FATAL_ERROR "MakePackage: zip failed (${rc}) for ${OUT}")
endif()
file(RENAME "${tmp}" "${OUT}")
