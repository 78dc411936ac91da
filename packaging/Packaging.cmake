# What `cmake --install` puts on a system, and the Debian package of it (scripts/package.sh):
#   bin/hiyomicho                  the launcher: starts the program on each person's ~/hiyomicho
#   lib/hiyomicho/hiyomicho        the program (app/)
#   share/applications, metainfo, icons/hicolor, man/man1, doc/hiyomicho, lintian/overrides
set(HIYOMICHO_PROGRAM_PATH "${CMAKE_INSTALL_PREFIX}/lib/hiyomicho/hiyomicho")
configure_file(${CMAKE_CURRENT_LIST_DIR}/hiyomicho.sh ${CMAKE_BINARY_DIR}/packaging/hiyomicho @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/hiyomicho DESTINATION bin)

# The menu entry starts the launcher from PATH; it finds the diary folder itself.
set(linux ${CMAKE_SOURCE_DIR}/res/linux)
file(STRINGS ${linux}/hiyomicho.desktop entry_lines ENCODING UTF-8)
set(entry "")
foreach(line IN LISTS entry_lines)
    if(line MATCHES "^#" OR line MATCHES "^Path=")
        continue()
    endif()
    string(REPLACE "@EXEC@" "hiyomicho" line "${line}")
    string(APPEND entry "${line}\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/packaging/hiyomicho.desktop "${entry}")
install(FILES ${CMAKE_BINARY_DIR}/packaging/hiyomicho.desktop DESTINATION share/applications)
install(FILES ${linux}/hiyomicho.metainfo.xml DESTINATION share/metainfo
        RENAME io.github.hiyomicho.metainfo.xml)
install(DIRECTORY ${linux}/icons/hicolor DESTINATION share/icons)

# Compressed as Debian keeps them: best compression, no name or time in the gzip header.
set(compressed "")
foreach(pair "hiyomicho.1;hiyomicho.1.gz" "changelog;changelog.Debian.gz")
    list(GET pair 0 from)
    list(GET pair 1 to)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${to}
                       COMMAND gzip -9n -c ${CMAKE_CURRENT_LIST_DIR}/${from} > ${CMAKE_BINARY_DIR}/packaging/${to}
                       DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${from} VERBATIM)
    list(APPEND compressed ${CMAKE_BINARY_DIR}/packaging/${to})
endforeach()
add_custom_target(hiyomicho_documents ALL DEPENDS ${compressed})
install(FILES ${CMAKE_BINARY_DIR}/packaging/hiyomicho.1.gz DESTINATION share/man/man1)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz ${CMAKE_CURRENT_LIST_DIR}/copyright
        DESTINATION share/doc/hiyomicho)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION share/lintian/overrides RENAME hiyomicho)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hiyomicho)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "hiyomicho maintainers <maintainers@users.noreply.c-seed-0b5a1a78.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese diary organised by calendar day")
set(CPACK_PACKAGE_DESCRIPTION
    "Pick a day in the month calendar and write that day's text in the large\n"
    "text box beside it. Each day's text is a plain file in code page 932 in the\n"
    "diary folder, ~/hiyomicho for each person. Days that have a file are bold\n"
    "in the calendar, and a search window finds text in every day, also across\n"
    "full and half width, hiragana and katakana. The interface is in Japanese.")
# No semicolon in it: CMake would take it for a list separator.
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries: the face the windows are drawn in, and Qt's own texts in Japanese.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fcitx5-anthy | ibus-anthy")
# The engine of a locked diary: without it a plain diary works and locking says what to install.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gocryptfs, fuse3")
include(CPack)
