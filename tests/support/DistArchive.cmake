# For the tests run as CMake scripts that check what `make dist` ships: builds the dist target of
# BUILD_DIR and sets `out` to the archive it made. A failure ends the script.
function(quelvox_make_dist build_dir out)
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build_dir}" --target dist
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "make dist failed:\n${output}")
    endif()
    # The target's last step names the archive on a line of its own.
    string(REPLACE "\n" ";" lines "${output}")
    set(archive "")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(line MATCHES "^/.*/dist/[^/ ]+\\.zip$")
            set(archive "${line}")
        endif()
    endforeach()
    if(NOT archive OR NOT EXISTS "${archive}")
        message(FATAL_ERROR "make dist named no archive:\n${output}")
    endif()
    set(${out} "${archive}" PARENT_SCOPE)
endfunction()
