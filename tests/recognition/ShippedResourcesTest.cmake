# What every copy of Quelvox carries for its recognisers, checked from outside the program:
#   - the application's own build never reads the shared test fixtures (a user's clone has none), so the
#     silence gate's model cannot come from there: the app fetches it with the first whisper model;
#   - `make dist` packs the warm-up clip where the installed program looks for its resources;
#   - scripts/install-user installs it with the program.
# Run by ctest (tests/recognition/CMakeLists.txt) with SOURCE_DIR, BUILD_DIR and WORK_DIR set.
cmake_minimum_required(VERSION 3.25)
include("${SOURCE_DIR}/tests/support/DistArchive.cmake")

function(fail what)
    message(FATAL_ERROR "${what}")
endfunction()

# 1. No build file of the application names the fixtures folder; the tests' and benchmarks' may.
file(GLOB_RECURSE _build_files "${SOURCE_DIR}/src/*CMakeLists.txt" "${SOURCE_DIR}/cmake/*.cmake")
foreach(_file IN LISTS _build_files)
    file(READ "${_file}" _text)
    if(_text MATCHES "FIXTURES" OR _text MATCHES "shared/fixtures")
        fail("${_file} reads the shared test fixtures: a user's clone has none")
    endif()
endforeach()

# 2. `make dist`, unpacked as the updater and install-user unpack it.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
quelvox_make_dist("${BUILD_DIR}" _archive)
file(MAKE_DIRECTORY "${WORK_DIR}/unpacked")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${_archive}" WORKING_DIRECTORY "${WORK_DIR}/unpacked"
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
    fail("${_archive} does not unpack")
endif()
foreach(_entry bin/quelvox bin/quelvox-app share/quelvox/version resources/tap-hi.wav)
    if(NOT EXISTS "${WORK_DIR}/unpacked/${_entry}")
        fail("${_archive} lacks ${_entry}")
    endif()
endforeach()
file(SIZE "${WORK_DIR}/unpacked/resources/tap-hi.wav" _clip_size)
file(SIZE "${SOURCE_DIR}/resources/sounds/tap-hi.wav" _source_size)
if(NOT _clip_size EQUAL _source_size)
    fail("the packed warm-up clip is not the repository's")
endif()

# 3. scripts/install-user, into a home of its own.
set(ENV{HOME} "${WORK_DIR}/home")
set(ENV{XDG_DATA_HOME} "${WORK_DIR}/home/.local/share")
set(ENV{XDG_CONFIG_HOME} "${WORK_DIR}/home/.config")
set(ENV{QUELVOX_INSTALL_ROOT} "${WORK_DIR}/root")
execute_process(COMMAND "${SOURCE_DIR}/scripts/install-user" "${_archive}"
                RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
if(NOT _result EQUAL 0)
    fail("install-user failed:\n${_output}")
endif()
foreach(_entry bin/quelvox-app resources/tap-hi.wav)
    if(NOT EXISTS "${WORK_DIR}/root/current/${_entry}")
        fail("the installed copy lacks ${_entry}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
message(STATUS "dist and install-user carry the warm-up clip; the build reads no fixtures")
