# Debian packages of the two programs (cpack -G DEB in a Release build; scripts/package.sh does it all):
# aei-tool and aei-reader, their Depends found by dpkg-shlibdeps from the libraries the programs link.
# The program's version is the one its options record holds: checked here so that the two never differ.
file(STRINGS ${PROJECT_SOURCE_DIR}/core/records/options_record.cpp aei_version_line REGEX "ProgramVersion, \"")
if(NOT aei_version_line MATCHES "\"${AEI_PROGRAM_VERSION}\"")
    message(FATAL_ERROR "AEI_PROGRAM_VERSION ${AEI_PROGRAM_VERSION} differs from core/records/options_record.cpp")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME portable-aei-reader)
set(CPACK_PACKAGE_VERSION ${AEI_PROGRAM_VERSION})
set(CPACK_PACKAGE_VENDOR "The Portable AEI Reader developers")
set(CPACK_PACKAGE_CONTACT "Portable AEI Reader developers <aei-reader@example.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tool)
if(TARGET aei-reader)
    list(APPEND CPACK_COMPONENTS_ALL reader)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.com/portable-aei-reader")
set(CPACK_DEBIAN_TOOL_PACKAGE_NAME aei-tool)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
# The first line is the package's synopsis, the others its description (lines of at most 80 characters).
string(CONCAT CPACK_DEBIAN_TOOL_DESCRIPTION
       "command-line companion of the Portable AEI Reader\n"
       "Decodes AAR AEI tags and builds them from field values, shows a handheld's\n"
       "data files as JSON, regenerates its reports from a copied data folder,\n"
       "prepares its settings from the office, and plays the handheld's peers: a\n"
       "reference host receiver for the host link (with a systemd service,\n"
       "aei-host-receiver) and a vehicle-mounted AEI reader on a serial line.")
set(CPACK_DEBIAN_READER_PACKAGE_NAME aei-reader)
set(CPACK_DEBIAN_READER_PACKAGE_SECTION misc)
# The screens are drawn with DejaVu Sans Condensed, which the program loads from the system's font folder.
set(CPACK_DEBIAN_READER_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-dejavu-extra")
string(CONCAT CPACK_DEBIAN_READER_DESCRIPTION
       "rail-yard handheld program reading AEI tags\n"
       "The Portable AEI Reader reads the AAR AEI tags of rail cars and locomotives,\n"
       "keeps a yard's track inventories and sends them to the yard's office by host\n"
       "link, e-mail and FTP. This package holds the program with its window (Qt 6),\n"
       "its headless mode driven by scripts, a desktop entry and an icon.")
include(CPack)
