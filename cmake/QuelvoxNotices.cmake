# The notices of the third-party code a Quelvox program contains, which their licences ask to go with
# every copy: `make dist` packs the file this writes, and so every installed copy carries it. Each text
# is taken as it stands from the code's own source (the pinned whisper.cpp tree, the Wayland protocols'
# descriptions in the repository) or from the Debian package that installed the headers compiled into
# the program. Libraries the program only loads from
# the system it runs on (Qt and the others) are not part of a copy; their licences come with them.

find_package(nlohmann_json REQUIRED)

# Components compiled into the program: name|what of it is in the program|licence file.
file(STRINGS "${QUELVOX_WHISPER_SOURCE_DIR}/CMakeLists.txt" _whisper_project REGEX "^project\\(\"whisper.cpp\" VERSION")
string(REGEX REPLACE ".*VERSION ([0-9.]+).*" "\\1" QUELVOX_WHISPER_VERSION "${_whisper_project}")
file(STRINGS "${QUELVOX_WHISPER_SOURCE_DIR}/ggml/CMakeLists.txt" _ggml_parts REGEX "^set\\(GGML_VERSION_(MAJOR|MINOR|PATCH) ")
string(REGEX REPLACE "set\\(GGML_VERSION_[A-Z]+ ([0-9]+)\\)" "\\1" _ggml_parts "${_ggml_parts}")
list(JOIN _ggml_parts "." QUELVOX_GGML_VERSION)
set(QUELVOX_NOTICES
    "whisper.cpp ${QUELVOX_WHISPER_VERSION} and ggml ${QUELVOX_GGML_VERSION}, its tensor library|statically linked, the speech recogniser|${QUELVOX_WHISPER_SOURCE_DIR}/LICENSE"
    "nlohmann/json ${nlohmann_json_VERSION}|header-only, compiled in, JSON for the polish servers|/usr/share/doc/nlohmann-json3-dev/copyright"
    "QCoro ${QCoro6_VERSION}|its coroutine templates are compiled in|/usr/share/doc/qcoro-qt6-dev/copyright")
# The client code wayland-scanner generates from a protocol's description is compiled in, with the
# description's own notice: its <copyright> element.
file(GLOB _protocols "${PROJECT_SOURCE_DIR}/src/platform/desktop/wayland/protocols/*.xml")
foreach(_protocol IN LISTS _protocols)
    get_filename_component(_protocol_name "${_protocol}" NAME_WE)
    list(APPEND QUELVOX_NOTICES
         "the Wayland protocol ${_protocol_name}|its client code, generated from the description, is compiled in|${_protocol}")
endforeach()

# A licence file's text; of a Wayland protocol's description, its <copyright> element without the
# indentation of the XML.
function(quelvox_notice_text path out)
    file(READ "${path}" text)
    if(path MATCHES "\\.xml$")
        if(NOT text MATCHES "<copyright>\n?(.*)</copyright>")
            message(FATAL_ERROR "${path} holds no <copyright> element: no copy may ship without its notice.")
        endif()
        string(REGEX REPLACE "(^|\n)[ \t]+" "\\1" text "${CMAKE_MATCH_1}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Lines of whisper.cpp's compiled sources that credit code of others, which its LICENSE does not name.
function(quelvox_credits_in_sources out)
    set(credits "")
    foreach(target whisper ggml ggml-base ggml-cpu)
        get_target_property(sources ${target} SOURCES)
        get_target_property(folder ${target} SOURCE_DIR)
        foreach(source IN LISTS sources)
            get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${folder}")
            if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
                continue()
            endif()
            file(READ "${path}" text)
            string(REGEX MATCHALL "(//[^\n]*\n)?[^\n]*[Cc]opyright[^\n]*" found "${text}")
            if(found)
                file(RELATIVE_PATH relative "${QUELVOX_WHISPER_SOURCE_DIR}" "${path}")
                foreach(credit IN LISTS found)
                    string(REGEX REPLACE "(^|\n)[ \t]*(//|/?\\*+)[ \t]*" "\\1" credit "${credit}")
                    string(APPEND credits "${relative}:\n${credit}\n\n")
                endforeach()
            endif()
        endforeach()
    endforeach()
    set(${out} "${credits}" PARENT_SCOPE)
endfunction()

set(QUELVOX_NOTICES_FILE "${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt")
string(CONCAT _text "Quelvox contains the third-party software below. Each is used under its licence, whose\n"
       "notice follows in full, as the licence asks of every copy.\n")
foreach(_notice IN LISTS QUELVOX_NOTICES)
    string(REPLACE "|" ";" _fields "${_notice}")
    list(GET _fields 0 _name)
    list(GET _fields 1 _use)
    list(GET _fields 2 _licence)
    if(NOT EXISTS "${_licence}")
        message(FATAL_ERROR "The licence of ${_name} is not at ${_licence}: no copy may ship without it.")
    endif()
    quelvox_notice_text("${_licence}" _licence_text)
    string(APPEND _text "\n\n==== ${_name} (${_use}) ====\n\n${_licence_text}")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_licence}")
endforeach()
quelvox_credits_in_sources(_credits)
if(_credits)
    string(APPEND _text "\n\n==== Code of others within whisper.cpp and ggml ====\n\n"
           "Parts of whisper.cpp and ggml credit code of others in their source, as quoted here; the MIT licence\n"
           "they name is the one quoted for whisper.cpp above, under the copyright they state.\n\n${_credits}")
endif()
string(APPEND _text "\n\n==== Libraries of the system ====\n\n"
       "Quelvox also loads shared libraries of the system it runs on (Qt 6, QCoro, ICU, OpenSSL, SQLite,\n"
       "PulseAudio, pocketsphinx, FFmpeg, minizip, X11, Wayland, AT-SPI, GCC's C++ and OpenMP runtimes and\n"
       "others). They are not part of this copy; each comes with its own licence (on Debian, in\n"
       "/usr/share/doc/<package>/copyright).\n")
# Written only when it changes, so that nothing that packs it is redone for nothing.
set(_written "")
if(EXISTS "${QUELVOX_NOTICES_FILE}")
    file(READ "${QUELVOX_NOTICES_FILE}" _written)
endif()
if(NOT _written STREQUAL _text)
    file(WRITE "${QUELVOX_NOTICES_FILE}" "${_text}")
endif()
