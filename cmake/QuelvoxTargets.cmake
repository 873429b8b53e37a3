# Settings every Quelvox target shares: warnings, sanitizers and the source root on the include path.

set(QUELVOX_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wconversion -Wsign-conversion -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)

if(QUELVOX_SANITIZE)
    set(QUELVOX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()

# Build speed. Most of a build is spent compiling, and most of that parsing the same Qt, GoogleTest and
# standard headers over and over: every library, and the tests as a whole, parse them once into a
# precompiled header. Our libraries keep -O2 (recognition and cleanup are slow without it) with line
# tables only (-g1: backtraces keep their functions and lines); test code is compiled without
# optimisation or debug information, which halves its compile time and changes nothing it checks.
set(QUELVOX_LIBRARY_FLAGS $<$<CONFIG:RelWithDebInfo>:-g1>)
set(QUELVOX_TEST_FLAGS -O0 -g0)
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

# Headers worth precompiling, by the Qt modules a target uses (the standard ones for every target).
set(QUELVOX_PCH_STD <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <functional> <map> <memory>
    <mutex> <optional> <string> <utility> <vector>)
set(QUELVOX_PCH_CORE <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
    <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUrl> <QUuid> <QVariant>)
set(QUELVOX_PCH_CORO <QCoroTask> <QCoroFuture>)
set(QUELVOX_PCH_GUI <QColor> <QFont> <QFontMetrics> <QGuiApplication> <QImage> <QPainter> <QPainterPath>)
set(QUELVOX_PCH_WIDGETS <QApplication> <QHBoxLayout> <QLabel> <QPushButton> <QVBoxLayout> <QWidget>)
set(QUELVOX_PCH_TEST <gtest/gtest.h> <gmock/gmock.h> <QSignalSpy> <QTemporaryDir> <QTest> <QProcess>)

# Sources whose own headers do not mix with Qt's (X11's and GLib's macros) are compiled without the
# precompiled header, as they are written: without any Qt header before theirs.
function(quelvox_skip_pch_where_qt_does_not_belong target)
    foreach(source IN LISTS ARGN)
        get_filename_component(path "${source}" ABSOLUTE)
        if(path MATCHES "\\.(cpp|cc)$" AND EXISTS "${path}")
            file(STRINGS "${path}" foreign REGEX "^#include <(X11/|xcb/|atspi/|glib|gio/)" LIMIT_COUNT 1)
            if(foreign)
                set_source_files_properties("${source}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endif()
    endforeach()
endfunction()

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
    target_compile_options(${name} PRIVATE ${QUELVOX_LIBRARY_FLAGS})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
    # Sanitized libraries need the runtime wherever they are linked.
    target_link_options(${name} INTERFACE ${QUELVOX_SANITIZER_FLAGS})
    set(headers ${QUELVOX_PCH_STD} ${QUELVOX_PCH_CORE})
    if("QCoro6::Core" IN_LIST ARG_LINK)
        list(APPEND headers ${QUELVOX_PCH_CORO})
    endif()
    if("Qt6::Gui" IN_LIST ARG_LINK OR "Qt6::Widgets" IN_LIST ARG_LINK)
        list(APPEND headers ${QUELVOX_PCH_GUI})
    endif()
    if("Qt6::Widgets" IN_LIST ARG_LINK)
        list(APPEND headers ${QUELVOX_PCH_WIDGETS})
    endif()
    target_precompile_headers(${name} PRIVATE ${headers})
    quelvox_skip_pch_where_qt_does_not_belong(${name} ${ARG_SOURCES})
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
