# The Debian package of the Linux tools (lingqiao-tools_<version>_amd64.deb), for CI agents:
# the headless runner, its console host and the simulator, with manual pages and the notices.
# Built by ./run package (tools/package.sh) in a Release build folder of its own.
#
# Layout: the programs live together in /usr/lib/lingqiao, as they do in a build's bin/
# folder, because lingqiao-run finds its console host and adb beside its own (resolved) file:
# lingqiao-console next to it and adb at Orvane/adb, here a relative link to Debian's
# /usr/bin/adb (Debian wants no absolute link from one top-level folder into another).
# /usr/bin holds links to the two programs a user starts; the examples, with the picture and
# the APK all-commands.Wexil uses beside it, are in /usr/share/doc/lingqiao-tools/examples.
#
# lintian accepts the package without an error or a warning (tools/check-package.sh runs it).

include(GNUInstallDirs)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)  # tools/package.sh builds just the packaged targets
set(lingqiao_libexec lib/lingqiao)

install(TARGETS lingqiao-run lingqiao-console lingqiao-sim DESTINATION ${lingqiao_libexec})
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${root}/${lingqiao_libexec}/Orvane\" \"\${root}/bin\")
  file(CREATE_LINK ../../../bin/adb \"\${root}/${lingqiao_libexec}/Orvane/adb\" SYMBOLIC)
  file(CREATE_LINK ../${lingqiao_libexec}/lingqiao-run \"\${root}/bin/lingqiao-run\" SYMBOLIC)
  file(CREATE_LINK ../${lingqiao_libexec}/lingqiao-sim \"\${root}/bin/lingqiao-sim\" SYMBOLIC)
")

# Manual pages from the --help of the programs a user starts (lingqiao-console, which only
# lingqiao-run starts, is not on the PATH and gets none).
set(man_pages)
foreach(entry
    "lingqiao-run|run Wexil scripts on Android emulators through adb, headless"
    "lingqiao-sim|a simulated Android device that the real adb connects to")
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

set(lingqiao_maintainer "The lingqiao project (no replies) <no-reply@lingqiao.invalid>")
set(lingqiao_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/lingqiao-tools)

# Debian's copyright file: our licence, then the notices of the libraries this package's
# programs use (cut from THIRD-PARTY-NOTICES.txt: not those of the Windows runtime).
execute_process(
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/make-notices.py --for deb
          ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt ${CMAKE_BINARY_DIR}/deb-notices.txt
  COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt ${PROJECT_SOURCE_DIR}/tools/make-notices.py)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
file(READ ${CMAKE_BINARY_DIR}/deb-notices.txt notices)
file(WRITE ${CMAKE_BINARY_DIR}/copyright "lingqiao (墨茴灵桥)\n\n${licence}\n\n${notices}")
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${lingqiao_doc})

# The changelog a native package carries, dated SOURCE_DATE_EPOCH: written at each configure
# (tools/package.sh configures before every build), so that it has the commit's date.
set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
execute_process(
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/debian-changelog.py --package lingqiao-tools
          --version ${PROJECT_VERSION} --maintainer ${lingqiao_maintainer} --output ${changelog}
  COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/debian-changelog.py)
install(FILES ${changelog} DESTINATION ${lingqiao_doc})

# The examples as the zip's Wexil folder holds them.
file(GLOB examples LIST_DIRECTORIES false ${PROJECT_SOURCE_DIR}/examples/*)
list(FILTER examples EXCLUDE REGEX "\\.py$")
install(FILES ${examples} DESTINATION ${lingqiao_doc}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lingqiao-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${lingqiao_maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "墨茴灵桥 (lingqiao): run Wexil scripts on Android emulators, headless")
# CPack puts the summary first and indents these lines as Debian wants them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "lingqiao-run runs a Wexil script (the script files of the Windows
program 墨茴灵桥) on one or many emulators at once through adb and writes a
JUnit report for CI servers. lingqiao-sim is a simulated Android device that
adb connects to, for trying scripts and for tests; lingqiao-console is the
command interpreter lingqiao-run starts. Examples are in
/usr/share/doc/lingqiao-tools/examples.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries come from dpkg-shlibdeps (dpkg-dev); adb is started, not linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adb")
# The simulator draws its screen's labels with a CJK font when one is installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-droid-fallback | fonts-wqy-microhei | fonts-noto-cjk")
include(CPack)
