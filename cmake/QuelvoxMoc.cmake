# moc reads every header a source includes, as far as it can find them on the include path, for the
# macros they define: through <QWidget> that is a large part of Qt, again for every class, a few
# hundred times a build (most of three minutes of one core). What moc needs of Qt's headers is in few
# of them: the macros of QtCore, and the types QtCore, QtDBus and QtNetwork declare to the meta-type
# system (a D-Bus adaptor's slot that takes a QDBusVariant registers its type only when moc has seen
# that declaration). So moc runs through a wrapper that hands it the project's own folders and only
# those Qt folders; on every class the project had when this was written, its output was the same as
# with the whole path but for an #include of a Qt header the class does not use.
get_target_property(_moc Qt6::moc IMPORTED_LOCATION)
if(NOT _moc)
    get_target_property(_moc Qt6::moc LOCATION)
endif()
set(_kept "")
foreach(_module IN ITEMS Qt6::Core Qt6::DBus Qt6::Network)
    get_target_property(_dirs ${_module} INTERFACE_INCLUDE_DIRECTORIES)
    list(APPEND _kept ${_dirs})
endforeach()
list(REMOVE_DUPLICATES _kept)
list(TRANSFORM _kept PREPEND "-I")
list(JOIN _kept " " QUELVOX_MOC_KEPT_QT_DIRS)
set(QUELVOX_MOC_REAL "${_moc}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/moc-wrapper.sh.in" "${PROJECT_BINARY_DIR}/moc-wrapper.sh" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)
set(QUELVOX_MOC_WRAPPER "${PROJECT_BINARY_DIR}/moc-wrapper.sh")
unset(_moc)
unset(_kept)
unset(_dirs)
