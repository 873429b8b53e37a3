# Settings every Quelvox target shares: warnings, sanitizers and the source root on the include path.

set(QUELVOX_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wconversion -Wsign-conversion -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)

# Our C helper programs add it to their own flags.
set(QUELVOX_WERROR $<$<BOOL:${QUELVOX_WARNINGS_AS_ERRORS}>:-Werror>)
list(APPEND QUELVOX_WARNINGS ${QUELVOX_WERROR})

if(QUELVOX_SANITIZE)
    # The sanitizers' checks hide from GCC's flow analysis what it knows of a value's range and whether it
    # is set, so -Wmaybe-uninitialized warns of standard library code that a plain build compiles quietly.
    set(QUELVOX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
        -Wno-maybe-uninitialized)
    # Every sanitized program carries the sanitizers' options and the leak suppressions (see sanitizers/).
    set(_leaks "${CMAKE_CURRENT_LIST_DIR}/sanitizers/leaks.supp")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_leaks}")
    file(READ "${_leaks}" QUELVOX_LEAK_SUPPRESSIONS)
    configure_file("${CMAKE_CURRENT_LIST_DIR}/sanitizers/SanitizerOptions.cpp.in"
                   "${PROJECT_BINARY_DIR}/sanitizers/SanitizerOptions.cpp" @ONLY)
    add_library(quelvox_sanitizer_options OBJECT "${PROJECT_BINARY_DIR}/sanitizers/SanitizerOptions.cpp")
endif()

# Build speed. Most of a build is spent compiling, and most of that parsing the same Qt, GoogleTest and
# standard headers over and over: every library, and the tests as a whole, parse them once into a
# precompiled header. Our libraries keep -O2 (recognition and cleanup are slow without it) with line
# tables only (-g1: backtraces keep their functions and lines); test code is compiled without
# optimisation or debug information, which halves its compile time and changes nothing it checks.
set(QUELVOX_LIBRARY_FLAGS $<$<CONFIG:RelWithDebInfo>:-g1>)
set(QUELVOX_TEST_FLAGS -O0 -g0)
# Test sources are compiled together in unity batches too, where GCC takes each included source for a
# header and warns of every test class whose fixture sits in that source's anonymous namespace.
list(APPEND QUELVOX_TEST_FLAGS -Wno-subobject-linkage)
# A precompiled header spares the parse but not what GCC instantiates, optimises and emits again for every
# unit it compiles: the sources of a target are compiled as one unit (a file including them all), which
# pays that once. In batches of eight sources, a fresh build of the libraries on two cores took a third
# longer. Names in a source's anonymous namespace are therefore unique within its target. 0 is no limit.
set(QUELVOX_UNITY_BATCH 0 CACHE STRING "Sources compiled together as one unit (0: all of a target)")
set(QUELVOX_TEST_UNITY_BATCH 0 CACHE STRING "Test sources compiled together as one unit (0: all of a target)")
# A precompiled header that GCC cannot use is otherwise skipped without a word.
list(APPEND QUELVOX_WARNINGS -Winvalid-pch)

# A faster linker when one is installed: linking a hundred programs against static libraries with debug
# information is a good part of a build.
find_program(QUELVOX_MOLD mold)
find_program(QUELVOX_LLD ld.lld)
if(QUELVOX_MOLD)
    add_link_options(-fuse-ld=mold)
elseif(QUELVOX_LLD)
    add_link_options(-fuse-ld=lld)
endif()
# The libraries' line tables make up three quarters of every linked program; stored compressed (gdb and
# backtraces read them as they are) a build tree takes about half the disk.
add_link_options(-Wl,--compress-debug-sections=zlib)

# Headers worth precompiling, by the Qt modules a target uses (the standard ones for every target).
set(QUELVOX_PCH_STD <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <functional> <map> <memory>
    <mutex> <optional> <string> <utility> <vector>)
set(QUELVOX_PCH_CORE <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
    <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUrl> <QUuid> <QVariant>)
set(QUELVOX_PCH_CORO <QCoroTask> <QCoroFuture>)
set(QUELVOX_PCH_GUI <QColor> <QFont> <QFontMetrics> <QGuiApplication> <QImage> <QPainter> <QPainterPath>)
set(QUELVOX_PCH_WIDGETS <QApplication> <QHBoxLayout> <QLabel> <QPushButton> <QVBoxLayout> <QWidget>)
set(QUELVOX_PCH_TEST <gtest/gtest.h> <gmock/gmock.h> <QSignalSpy> <QTemporaryDir> <QTest> <QProcess>)

# Takes the sources with a line that matches `pattern` out of the unity batches.
function(quelvox_compile_alone_where pattern)
    foreach(source IN LISTS ARGN)
        get_filename_component(path "${source}" ABSOLUTE)
        if(path MATCHES "\\.(cpp|cc)$" AND EXISTS "${path}")
            file(STRINGS "${path}" found REGEX "${pattern}" LIMIT_COUNT 1)
            if(found)
                set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endif()
    endforeach()
endfunction()

# Sources that include X11's or GLib's headers are compiled on their own: the macros those headers
# define (None, Bool, Status, KeyPress...) would break the Qt headers of the next source in a unity
# batch. The precompiled header still serves them: it is read before their own includes, where Qt's
# headers come first anyway.
function(quelvox_skip_pch_where_qt_does_not_belong target)
    quelvox_compile_alone_where("^#include <(X11/|xcb/|atspi/|glib|gio/)" ${ARGN})
endfunction()

# Sources that define coroutines are compiled apart from the others' unit, in one unit of their own per
# target. GCC gives a coroutine's frame the linkage of its function, and a source included into a unity
# file counts as a header, where a frame with a local of a type from an unnamed namespace (such as the
# holder every qCWarning() declares, which Qt 6.4 keeps in one) draws -Wsubobject-linkage: a false alarm,
# since the file is compiled once. Their unit alone is compiled without that warning; the headers they
# include are checked where the target's other sources include them. Compiled each on its own, as they
# were, they took much of the libraries' build, most of it what every unit pays again.
function(quelvox_compile_coroutines_alone target)
    set(coroutines "")
    foreach(source IN LISTS ARGN)
        get_filename_component(path "${source}" ABSOLUTE)
        get_source_file_property(alone "${source}" SKIP_UNITY_BUILD_INCLUSION)
        if(path MATCHES "\\.(cpp|cc)$" AND EXISTS "${path}" AND NOT alone)
            file(STRINGS "${path}" found REGEX "(^|[^A-Za-z0-9_])co_(await|return|yield)[^A-Za-z0-9_]" LIMIT_COUNT 1)
            if(found)
                list(APPEND coroutines "${path}")
            endif()
        endif()
    endforeach()
    list(LENGTH coroutines count)
    if(count EQUAL 0)
        return()
    elseif(count EQUAL 1)
        set_source_files_properties(${coroutines} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        return()
    endif()
    set(unit "${CMAKE_CURRENT_BINARY_DIR}/${target}_coroutines.cpp")
    set(text "// The sources of ${target} that define coroutines (see QuelvoxTargets.cmake).\n")
    string(APPEND text "#pragma GCC diagnostic ignored \"-Wsubobject-linkage\"\n")
    foreach(path IN LISTS coroutines)
        string(APPEND text "#include \"${path}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT "${unit}" CONTENT "${text}" @ONLY)
    # Still the target's sources, for moc to find their headers, but compiled only through the unit.
    set_source_files_properties(${coroutines} PROPERTIES HEADER_FILE_ONLY ON)
    set_source_files_properties("${unit}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    target_sources(${target} PRIVATE "${unit}")
endfunction()

# Applies the project's compile settings to one of our own targets (never to third-party code).
function(quelvox_configure_target target)
    target_compile_options(${target} PRIVATE ${QUELVOX_WARNINGS} ${QUELVOX_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${QUELVOX_SANITIZER_FLAGS})
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
    if(QUELVOX_MOC_WRAPPER)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${QUELVOX_MOC_WRAPPER}")
    endif()
    get_target_property(type ${target} TYPE)
    if(QUELVOX_SANITIZE AND type STREQUAL "EXECUTABLE")
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:quelvox_sanitizer_options>)
    endif()
endfunction()

# Libraries that precompile the same headers share one precompiled header, made by a target of its own:
# each is a few hundred megabytes and half a minute of one core. GCC takes a precompiled header only where
# every macro defined when it was made is defined alike, so every library and the header's maker define
# all of Qt's QT_<module>_LIB (which only Qt's test library reads) and the _REENTRANT of the threads flag.
set(QUELVOX_SHARED_PCH_DEFINITIONS _REENTRANT QT_CORE_LIB QT_GUI_LIB QT_WIDGETS_LIB QT_DBUS_LIB QT_NETWORK_LIB
    QT_CONCURRENT_LIB QT_SVG_LIB)
function(quelvox_share_precompiled_header name headers qt)
    string(MD5 key "${headers}")
    string(SUBSTRING "${key}" 0 12 key)
    set(maker quelvox_pch_${key})
    if(NOT TARGET ${maker})
        set(source "${PROJECT_BINARY_DIR}/pch/${maker}.cpp")
        file(WRITE "${source}" "// Compiled only to make the precompiled header the libraries share.\n")
        add_library(${maker} OBJECT "${source}")
        quelvox_configure_target(${maker})
        target_compile_options(${maker} PRIVATE ${QUELVOX_LIBRARY_FLAGS})
        target_compile_definitions(${maker} PRIVATE ${QUELVOX_SHARED_PCH_DEFINITIONS})
        target_link_libraries(${maker} PRIVATE ${qt})
        target_precompile_headers(${maker} PRIVATE ${headers})
    endif()
    target_compile_definitions(${name} PRIVATE ${QUELVOX_SHARED_PCH_DEFINITIONS})
    target_precompile_headers(${name} REUSE_FROM ${maker})
endfunction()

# One static library per subsystem folder; the app and the tests link the same ones.
#   quelvox_add_library(<name> SOURCES ... [LINK ...])
function(quelvox_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    quelvox_configure_target(${name})
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUELVOX_UNITY_BATCH})
    target_compile_options(${name} PRIVATE ${QUELVOX_LIBRARY_FLAGS})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
    # Sanitized libraries need the runtime wherever they are linked.
    target_link_options(${name} INTERFACE ${QUELVOX_SANITIZER_FLAGS})
    set(headers ${QUELVOX_PCH_STD} ${QUELVOX_PCH_CORE})
    set(qt Qt6::Core)
    if("QCoro6::Core" IN_LIST ARG_LINK)
        list(APPEND headers ${QUELVOX_PCH_CORO})
        list(APPEND qt QCoro6::Core)
    endif()
    if("Qt6::Gui" IN_LIST ARG_LINK OR "Qt6::Widgets" IN_LIST ARG_LINK)
        list(APPEND headers ${QUELVOX_PCH_GUI})
        list(APPEND qt Qt6::Gui)
    endif()
    if("Qt6::Widgets" IN_LIST ARG_LINK)
        list(APPEND headers ${QUELVOX_PCH_WIDGETS})
        list(APPEND qt Qt6::Widgets)
    endif()
    quelvox_share_precompiled_header(${name} "${headers}" "${qt}")
    quelvox_skip_pch_where_qt_does_not_belong(${name} ${ARG_SOURCES})
    quelvox_compile_coroutines_alone(${name} ${ARG_SOURCES})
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
