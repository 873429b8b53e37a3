# Settings every Quelvox target shares: warnings, sanitizers and the source root on the include path.

set(QUELVOX_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wconversion -Wsign-conversion -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)

if(QUELVOX_SANITIZE)
    set(QUELVOX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()

# Applies the project's compile settings to one of our own targets (never to third-party code).
function(quelvox_configure_target target)
    target_compile_options(${target} PRIVATE ${QUELVOX_WARNINGS} ${QUELVOX_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${QUELVOX_SANITIZER_FLAGS})
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# One static library per subsystem folder; the app and the tests link the same ones.
#   quelvox_add_library(<name> SOURCES ... [LINK ...])
function(quelvox_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    quelvox_configure_target(${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
    # Sanitized libraries need the runtime wherever they are linked.
    target_link_options(${name} INTERFACE ${QUELVOX_SANITIZER_FLAGS})
    set_property(GLOBAL APPEND PROPERTY QUELVOX_LIBRARIES ${name})
endfunction()

# Writes what the include check needs of every library: its folder below src/ and the libraries of ours
# it links. Call once, after every library is defined.
function(quelvox_write_library_manifest file)
    get_property(libraries GLOBAL PROPERTY QUELVOX_LIBRARIES)
    set(text "")
    foreach(library IN LISTS libraries)
        get_target_property(dir ${library} SOURCE_DIR)
        file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/src" "${dir}")
        get_target_property(links ${library} LINK_LIBRARIES)
        set(ours "")
        foreach(link IN LISTS links)
            if(link IN_LIST libraries)
                list(APPEND ours ${link})
            endif()
        endforeach()
        list(JOIN ours "," ours)
        string(APPEND text "${library}|${folder}|${ours}\n")
    endforeach()
    file(WRITE "${file}" "${text}")
endfunction()
