# A copy installed by scripts/install-user from the `make dist` archive, on a fresh home where the build
# tree had been run first (its login entry starts the build tree's program), checked from outside:
#   - the archive and the installed copy carry the third-party notices;
#   - the login entry starts the installed copy from then on, with its argument and the user's lines;
#   - the launcher entry and the login entry pass desktop-file-validate, and the icon they name is in
#     the user's icon theme at every size;
#   - an archive of the build number already current is refused with what to do, and taken with
#     --reinstall.
# Run by ctest (tests/app/CMakeLists.txt) with SOURCE_DIR, BUILD_DIR and WORK_DIR set.
cmake_minimum_required(VERSION 3.25)
include("${SOURCE_DIR}/tests/support/DistArchive.cmake")

function(fail what)
    message(FATAL_ERROR "${what}")
endfunction()

function(expect_contains file text)
    if(NOT EXISTS "${file}")
        fail("${file} is missing")
    endif()
    file(READ "${file}" content)
    string(FIND "${content}" "${text}" at)
    if(at EQUAL -1)
        fail("${file} does not say \"${text}\":\n${content}")
    endif()
endfunction()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(NOT DESKTOP_FILE_VALIDATE)
    fail("desktop-file-validate is missing (scripts/install-deps installs it)")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/unpacked")
quelvox_make_dist("${BUILD_DIR}" _archive)
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${_archive}" WORKING_DIRECTORY "${WORK_DIR}/unpacked"
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
    fail("${_archive} does not unpack")
endif()
set(_notices share/doc/quelvox/THIRD-PARTY-NOTICES.txt)
# whisper.cpp's licence, which also covers the ggml it carries, as its source tree has it, the code it
# credits to others, the header-only libraries and the Wayland protocols whose generated code is
# compiled in, each with its copyright holders.
foreach(_text "whisper.cpp" "ggml" "Copyright (c) 2023-" "The ggml authors" "Permission is hereby granted"
              "Jeffrey Quesnelle and Bowen Peng" "nlohmann/json" "Niels Lohmann" "QCoro" "Daniel Vrátil"
              "virtual-keyboard-unstable-v1" "Copyright © 2018       Purism SPC"
              "wlr-data-control-unstable-v1" "Copyright © 2019 Ivan Molodetskikh")
    expect_contains("${WORK_DIR}/unpacked/${_notices}" "${_text}")
endforeach()
file(STRINGS "${WORK_DIR}/unpacked/share/quelvox/version" _version LIMIT_COUNT 1)

# A fresh home whose XDG folders are the defaults, with the login entry the build tree wrote.
set(_home "${WORK_DIR}/home")
set(ENV{HOME} "${_home}")
unset(ENV{XDG_DATA_HOME})
unset(ENV{XDG_CONFIG_HOME})
unset(ENV{QUELVOX_INSTALL_ROOT})
set(_root "${_home}/.local/opt/quelvox")
set(_login "${_home}/.config/autostart/com.quelvox.app.desktop")
file(WRITE "${_login}"
     "[Desktop Entry]\nType=Application\nName=Quelvox\nComment=Hold-to-talk dictation\n"
     "Exec=\"${BUILD_DIR}/src/app/quelvox\" --autostart\nIcon=com.quelvox.app\nTerminal=false\n"
     "X-GNOME-Autostart-enabled=true\nX-GNOME-Autostart-Delay=5\n")

function(install_user expected_result)
    execute_process(COMMAND "${SOURCE_DIR}/scripts/install-user" ${ARGN}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL expected_result)
        fail("install-user ${ARGN} ended with ${result}, not ${expected_result}:\n${output}")
    endif()
    set(_install_output "${output}" PARENT_SCOPE)
endfunction()

install_user(0 "${_archive}")

foreach(_entry bin/quelvox bin/quelvox-app ${_notices})
    if(NOT EXISTS "${_root}/current/${_entry}")
        fail("the installed copy lacks ${_entry}")
    endif()
endforeach()

# The login entry now starts the installed copy at login; the user's own line stays.
expect_contains("${_login}" "\nExec=\"${_root}/current/bin/quelvox\" --autostart\n")
expect_contains("${_login}" "\nX-GNOME-Autostart-Delay=5\n")

set(_launcher "${_home}/.local/share/applications/com.quelvox.app.desktop")
expect_contains("${_launcher}" "\nExec=\"${_root}/current/bin/quelvox\"\n")
expect_contains("${_home}/.local/share/dbus-1/services/com.quelvox.app.service" "${_root}/current/bin/quelvox")
foreach(_entry "${_launcher}" "${_login}")
    execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${_entry}"
                    RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
    if(NOT _result EQUAL 0 OR NOT _output STREQUAL "")
        fail("desktop-file-validate finds fault with ${_entry}:\n${_output}")
    endif()
endforeach()

set(_icons "${_home}/.local/share/icons/hicolor")
expect_contains("${_icons}/scalable/apps/com.quelvox.app.svg" "<svg")
foreach(_size 16 22 24 32 48 64 128 256)
    set(_png "${_icons}/${_size}x${_size}/apps/com.quelvox.app.png")
    if(NOT EXISTS "${_png}")
        fail("the icon of ${_size} pixels is missing")
    endif()
    # A PNG's header: the signature, then the IHDR chunk with the width and the height.
    file(READ "${_png}" _header LIMIT 24 HEX)
    string(SUBSTRING "${_header}" 32 8 _width)
    string(SUBSTRING "${_header}" 40 8 _height)
    math(EXPR _width "0x${_width}")
    math(EXPR _height "0x${_height}")
    if(NOT _header MATCHES "^89504e470d0a1a0a" OR NOT _width EQUAL _size OR NOT _height EQUAL _size)
        fail("${_png} is not a PNG image of ${_size} by ${_size} pixels")
    endif()
endforeach()

# The same build number again: refused, with what to do; then taken on the flag.
install_user(1 "${_archive}")
foreach(_words "already installed" "--reinstall" "${_archive}")
    string(FIND "${_install_output}" "${_words}" _at)
    if(_at EQUAL -1)
        fail("a refused reinstall does not say \"${_words}\":\n${_install_output}")
    endif()
endforeach()
file(WRITE "${_root}/current/bin/stale-file" "")
install_user(0 --reinstall "${_archive}")
file(READ_SYMLINK "${_root}/current" _current)
if(NOT _current STREQUAL "versions/${_version}" OR EXISTS "${_root}/current/bin/stale-file")
    fail("--reinstall did not put the archive's version ${_version} in place (current: ${_current})")
endif()
file(GLOB _leftovers "${_root}/versions/.*")
if(_leftovers)
    fail("install-user left ${_leftovers} behind")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
message(STATUS "the installed copy is whole: notices, login and launcher entries, icons, reinstall")
