# lingqiao_version_info(TARGET DESCRIPTION): a Windows program's version resource (product
# name, file description, the project's version), from a .rc file generated into the build
# folder and compiled with the target's other resources. Does nothing outside Windows.
#
# The .rc is UTF-8 and says so (#pragma code_page(65001)): windres then stores the Chinese
# texts as the UTF-16 a version resource holds, whatever the build machine's locale.
if(WIN32)
  enable_language(RC)
endif()

function(lingqiao_version_info target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(LINGQIAO_FILE_TYPE 0x1)  # VFT_APP
  else()
    set(LINGQIAO_FILE_TYPE 0x2)  # VFT_DLL
  endif()
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  if(type STREQUAL "EXECUTABLE")
    set(LINGQIAO_ORIGINAL_FILE_NAME ${output_name}.exe)
  else()
    set(LINGQIAO_ORIGINAL_FILE_NAME ${output_name}.dll)
  endif()
  set(LINGQIAO_FILE_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version-info.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
