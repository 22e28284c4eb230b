# Packages, made with CPack from the install rules (README, "Releases"):
#   native build:   cd build && cpack -G DEB   ->  skry_VERSION_amd64.deb
#   mingw-w64 build: cd build-windows && cpack -G ZIP   ->  skry-VERSION-win64.zip
# The .deb holds the binary, the manual page, the copyright file and the changelog; the zip
# holds skry.exe, README.txt (doc/README-windows.txt, the players' guide, with CR LF line ends),
# LICENSE.txt and the demo game folder.

if(WIN32)
  # The players' README as a Windows text file, remade whenever its source changes.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/doc/README-windows.txt)
  file(READ ${PROJECT_SOURCE_DIR}/doc/README-windows.txt readme)
  string(REPLACE "\r\n" "\n" readme "${readme}")
  string(REPLACE "\n" "\r\n" readme "${readme}")
  file(WRITE ${PROJECT_BINARY_DIR}/package/README.txt "${readme}")
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REPLACE "\r\n" "\n" license "${license}")
  string(REPLACE "\n" "\r\n" license "${license}")
  file(WRITE ${PROJECT_BINARY_DIR}/package/LICENSE.txt "${license}")
  install(FILES ${PROJECT_BINARY_DIR}/package/README.txt ${PROJECT_BINARY_DIR}/package/LICENSE.txt
          DESTINATION .)
  # The demo game folder, written by the demo target (under Wine in a cross build) before cpack.
  install(DIRECTORY ${PROJECT_BINARY_DIR}/demo/ DESTINATION demo)
else()
  # The changelog's newest entry names the version that project() gives.
  file(STRINGS ${PROJECT_SOURCE_DIR}/doc/debian/changelog newest LIMIT_COUNT 1)
  if(NOT newest MATCHES "^skry \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "doc/debian/changelog does not begin with version ${PROJECT_VERSION}")
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/doc/debian/copyright ${PROJECT_SOURCE_DIR}/doc/debian/changelog
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME skry)
set(CPACK_PACKAGE_VENDOR "the skry developers")
set(CPACK_PACKAGE_CONTACT "the skry developers <skry@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "report on and edit the player character of a save slot")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "skry prints the character sheet, the item listings and the quest items of\n"
       "one save slot of a classic DOS role-playing game, edits the player's fields,\n"
       "repairs items and revokes guild memberships in place (with a backup), and\n"
       "writes the slot as one JSON document for scripts (skry --json SLOT).")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

# Debian: skry_VERSION_amd64.deb, its dependencies from dpkg-shlibdeps (package dpkg-dev).
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Debian keeps manual pages and changelogs compressed: gzip them in the staging tree.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/CompressDocs.cmake)

# Windows: skry-VERSION-win64.zip.
set(CPACK_SYSTEM_NAME win64)
if(NOT WIN32)
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME})
endif()
set(CPACK_GENERATOR "")
include(CPack)
