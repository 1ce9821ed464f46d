# What a machine needs to run the two programs; the reference peers of tools/ that the tests and the demo
# start stay out. Two components, one package each (cmake/Packaging.cmake): "tool" (aei-tool, no Qt at run
# time, and the host receiver's service) and "reader" (aei-reader, its desktop entry and icon).
include(GNUInstallDirs)

set(aei_man_dir ${PROJECT_BINARY_DIR}/man)
# man_page(TARGET SUMMARY SEE_ALSO): <build>/man/TARGET.1.gz, made from the program's --help.
function(aei_man_page target summary seeAlso)
    set(page ${aei_man_dir}/${target}.1)
    add_custom_command(
        OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                -DNAME=${target} "-DSUMMARY=${summary}"
                -DVERSION=${AEI_PROGRAM_VERSION} "-DSEE_ALSO=${seeAlso}" -DOUT=${page}
                -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
        COMMAND gzip -9nf ${page}
        DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
        COMMENT "Manual page ${target}(1)"
        VERBATIM)
    add_custom_target(${target}_man ALL DEPENDS ${page}.gz)
endfunction()

# The packages' changelog, compressed as Debian wants it (the packages are native: no Debian revision).
set(aei_changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${aei_changelog} @ONLY)
add_custom_command(
    OUTPUT ${aei_changelog}.gz
    COMMAND gzip -9nkf ${aei_changelog}
    DEPENDS ${aei_changelog}
    VERBATIM)
add_custom_target(aei_changelog ALL DEPENDS ${aei_changelog}.gz)
# cpack installs what was built: a build of the programs alone (scripts/package.sh) packages without building
# the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

if(TARGET aei-tool)
    aei_man_page(aei-tool "decodes and builds AEI tags, shows and prepares a handheld's files, plays its peers"
                 "\\fBaei-reader\\fR(1)")
    install(TARGETS aei-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
    install(FILES ${aei_man_dir}/aei-tool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
    # Debian 12 keeps the units of packages in /lib/systemd/system.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/aei-host-receiver.service DESTINATION /lib/systemd/system
            COMPONENT tool)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${aei_changelog}.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/aei-tool COMPONENT tool)
endif()
if(TARGET aei-reader)
    aei_man_page(aei-reader "the Portable AEI Reader: a rail-yard handheld's tag reader and track inventories"
                 "\\fBaei-tool\\fR(1)")
    install(TARGETS aei-reader RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT reader)
    install(FILES ${aei_man_dir}/aei-reader.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT reader)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/aei-reader.desktop
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT reader)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/aei-reader.svg
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps COMPONENT reader)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${aei_changelog}.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/aei-reader COMPONENT reader)
endif()
