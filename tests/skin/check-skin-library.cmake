# Checks the built skin library's shape with objdump:
#   cmake -DOBJDUMP=... -DLIBRARY=lingqiao_skin.dll -DMAGIC=PE32|PE32+ -P check-skin-library.cmake
# exactly the three exports, by their undecorated names; imports from system DLLs only; no
# TLS directory; the image format of the program's architecture.
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump could not read ${LIBRARY}")
endif()
set(faults)

string(REGEX MATCH "Magic[ \t]+[0-9a-f]+[ \t]+\\(([A-Z0-9+]+)\\)" _ "${dump}")
set(format "${CMAKE_MATCH_1}")
if(NOT format STREQUAL MAGIC)
  list(APPEND faults "format ${format}, wanted ${MAGIC}")
endif()

string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(\t[^\n]*\n)*" exportPart "${dump}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z_][A-Za-z0-9_@]*" exports "${exportPart}")
list(TRANSFORM exports REPLACE "\\[ *[0-9]+\\] " "")
list(SORT exports)
if(NOT exports STREQUAL "SkinH_AdjustAero;SkinH_AttachRes;SkinH_SetAero")
  list(APPEND faults "exports: ${exports}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" libraries "${dump}")
foreach(library IN LISTS libraries)
  string(REPLACE "DLL Name: " "" library "${library}")
  string(TOUPPER "${library}" upper)
  if(NOT upper MATCHES "^(KERNEL32|USER32|GDI32|COMCTL32)\\.DLL$")
    list(APPEND faults "imports from ${library}")
  endif()
endforeach()

string(REGEX MATCH "Entry 9[ \t]+([0-9a-f]+)[ \t]+([0-9a-f]+)[ \t]+Thread Storage Directory" _ "${dump}")
set(tlsAddress "${CMAKE_MATCH_1}")
set(tlsSize "${CMAKE_MATCH_2}")
if(NOT tlsAddress MATCHES "^0+$" OR NOT tlsSize MATCHES "^0+$")
  list(APPEND faults "a TLS directory")
endif()

if(faults)
  message(FATAL_ERROR "${LIBRARY}: ${faults}")
endif()
message(STATUS "${LIBRARY}: ${MAGIC}, exports ${exports}, imports ${libraries}")
