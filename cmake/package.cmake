# The Debian package of the Linux tools (lingqiao-tools_<version>_amd64.deb), for CI agents:
# the headless runner, its console host and the simulator, with manual pages and the notices.
# Built by ./run package (tools/package.sh) in a Release build folder of its own.
#
# Layout: the programs live together in /usr/lib/lingqiao, as they do in a build's bin/
# folder, because lingqiao-run finds its console host and adb beside its own (resolved) file:
# lingqiao-console next to it and adb at Orvane/adb, here a link to Debian's /usr/bin/adb.
# /usr/bin holds links to the two programs a user starts.

include(GNUInstallDirs)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)  # tools/package.sh builds just the packaged targets
set(lingqiao_libexec lib/lingqiao)

install(TARGETS lingqiao-run lingqiao-console lingqiao-sim DESTINATION ${lingqiao_libexec})
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${root}/${lingqiao_libexec}/Orvane\" \"\${root}/bin\")
  file(CREATE_LINK /usr/bin/adb \"\${root}/${lingqiao_libexec}/Orvane/adb\" SYMBOLIC)
  file(CREATE_LINK ../${lingqiao_libexec}/lingqiao-run \"\${root}/bin/lingqiao-run\" SYMBOLIC)
  file(CREATE_LINK ../${lingqiao_libexec}/lingqiao-sim \"\${root}/bin/lingqiao-sim\" SYMBOLIC)
")

# Manual pages from each program's --help.
set(man_pages)
foreach(entry
    "lingqiao-run|run Wexil scripts on Android emulators through adb, headless"
    "lingqiao-sim|a simulated Android device that the real adb connects to"
    "lingqiao-console|the command interpreter that lingqiao-run starts for each emulator")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 program)
  list(GET entry 1 summary)
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/help-to-man.py --name ${program}
            --summary "${summary}" --version ${PROJECT_VERSION} --output ${page}
            -- $<TARGET_FILE:${program}> --help
    DEPENDS ${program} ${PROJECT_SOURCE_DIR}/tools/help-to-man.py
    COMMENT "Manual page of ${program}" VERBATIM)
  list(APPEND man_pages ${page})
endforeach()
add_custom_target(lingqiao_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian's copyright file: our licence, then the notices of the libraries the programs use.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
file(READ ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt notices)
file(WRITE ${CMAKE_BINARY_DIR}/copyright "lingqiao (墨茴灵桥)\n\n${licence}\n\n${notices}")
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/lingqiao-tools)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lingqiao-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "the lingqiao authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "墨茴灵桥 (lingqiao): run Wexil scripts on Android emulators, headless")
# CPack puts the summary first and indents these lines as Debian wants them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "lingqiao-run runs a Wexil script (the script files of the Windows program 墨茴灵桥)
on one or many emulators at once through adb and writes a JUnit report for CI servers.
lingqiao-sim is a simulated Android device that adb connects to, for trying scripts and
for tests; lingqiao-console is the command interpreter lingqiao-run starts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries come from dpkg-shlibdeps (dpkg-dev); adb is started, not linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adb")
# The simulator draws its screen's labels with a CJK font when one is installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-droid-fallback | fonts-wqy-microhei | fonts-noto-cjk")
include(CPack)
