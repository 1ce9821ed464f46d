# Shared compile settings and helpers for the project's libraries and tests.
add_library(aei_warnings INTERFACE)
target_compile_options(aei_warnings INTERFACE -Wall -Wextra)
if(AEI_WERROR)
    target_compile_options(aei_warnings INTERFACE -Werror)
endif()
# GCC 12 reports -Wrestrict for ordinary std::string concatenation in optimised builds (GCC bug 105329);
# the warning is a false positive there, so that one check is left to the other compilers and versions.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(aei_warnings INTERFACE -Wno-restrict)
endif()

# The sanitizer builds are for finding faults: their reports need line tables (-g1), not the whole debug
# information, which takes the most time of their builds. The thread checker's build optimises the product's
# code at -O1 (half the compile time of -O2, and the same reports) and leaves the test code unoptimised (a third
# less compile time; every access of it is still checked).
if(AEI_SANITIZE STREQUAL "address")
    # The undefined-behaviour checks are for the product's code: test code (AEI_TEST_CODE set, see
    # aei_test_compile_options) is compiled without them, which takes a sixth less time.
    target_compile_options(aei_warnings INTERFACE
                           "-fsanitize=address$<$<NOT:$<BOOL:$<TARGET_PROPERTY:AEI_TEST_CODE>>>:,undefined>"
                           -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
    target_link_options(aei_warnings INTERFACE -fsanitize=address,undefined)
elseif(AEI_SANITIZE STREQUAL "thread")
    target_compile_options(aei_warnings INTERFACE -fsanitize=thread -fno-omit-frame-pointer
                                                  "$<IF:$<BOOL:$<TARGET_PROPERTY:AEI_TEST_CODE>>,-O0,-O1>" -g1)
    target_link_options(aei_warnings INTERFACE -fsanitize=thread)
elseif(AEI_SANITIZE STREQUAL "fuzzer")
    # The libraries get the fuzzer's coverage; only the fuzzer programs link its driver (fuzz/).
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "AEI_SANITIZE=fuzzer needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    target_compile_options(aei_warnings INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                  -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(aei_warnings INTERFACE -fsanitize=address,undefined)
elseif(NOT AEI_SANITIZE STREQUAL "")
    message(FATAL_ERROR "AEI_SANITIZE must be empty, address, thread or fuzzer")
else()
    # The optimised build runs the tests over the product's code as shipped (-O3); the test code itself (the
    # test programs, not the child programs and the doubles they drive) is not optimised, which halves its
    # compile time, as in the thread checker's build.
    target_compile_options(aei_warnings INTERFACE
                           "$<$<AND:$<CONFIG:Release>,$<BOOL:$<TARGET_PROPERTY:AEI_TEST_CODE>>>:-O0>")
endif()

# gold links the test programs in half the time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold AEI_HAVE_GOLD)
if(AEI_HAVE_GOLD AND NOT AEI_SANITIZE STREQUAL "fuzzer")
    add_link_options(-fuse-ld=gold)
endif()

# Unity builds of the product's libraries: the files of a library compiled in batches, one compile per batch,
# so that the headers they share are parsed once per batch instead of once per file (the largest part of the
# product's compile time). In a batch, file-local functions (in an unnamed namespace, or static) of one name
# from two files become overloads of each other, silently when their parameters differ: the test command
# checks every batch of the ASan build for that (scripts/unity_symbol_check.py, from its line tables). The
# files below have such helpers, or constants of a name another file uses, and are compiled alone.
set(aei_unity_default ON)
if(AEI_SANITIZE STREQUAL "fuzzer")
    set(aei_unity_default OFF)
endif()
option(AEI_UNITY "Unity builds of the product's libraries" ${aei_unity_default})
set(AEI_UNITY_ALONE
    app/reader/window_control.cpp
    app/tool/dump_command.cpp
    app/tool/encode_command.cpp
    app/tool/host_receiver_command.cpp
    app/tool/report_command.cpp
    app/tool/setup_command.cpp
    app/tool/tag_input.cpp
    comm/ftp/ftp_session.cpp
    comm/network_tag_sender.cpp
    core/tables/track_tables.cpp
    devices/scanner.cpp
    devices/vehicle_reader_model_reply.cpp
    inventory/track_start.cpp
    inventory/vehicle_tags.cpp
    platform/simulated_rfid.cpp
    platform/simulated_scanner.cpp
    reports/spreadsheet_report.cpp
    reports/transmission_requests.cpp
    tags/tag_decoder.cpp
    tags/tag_encoder.cpp
    tags/tag_format.cpp
    tags/vehicle_identity.cpp
    ui/dialogs/move_dialogs.cpp
    ui/dialogs/send_track_dialog.cpp
    ui/dialogs/setup/ftp_setup_dialogs.cpp
    ui/dialogs/setup/host_email_dialogs.cpp
    ui/dialogs/setup/settings_dialogs.cpp
    ui/dialogs/setup/track_options.cpp
    ui/dialogs/setup/track_setup.cpp
    ui/dialogs/setup/yard_setup.cpp
    ui/dialogs/start_track_dialog.cpp
    ui/qt/main_window.cpp
    ui/qt/qt_shell.cpp
    ui/qt/screen_painter.cpp)
set(AEI_UNITY_BATCH_SIZE 16 CACHE STRING "Files per unity batch")

# aei_add_library(NAME SOURCES... [DEPS targets...])
function(aei_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    if(AEI_UNITY)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${AEI_UNITY_BATCH_SIZE})
        foreach(source IN LISTS ARG_SOURCES)
            file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
            if(relative IN_LIST AEI_UNITY_ALONE)
                set_source_files_properties(${source} TARGET_DIRECTORY ${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC aei_warnings ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY AEI_LIBRARIES ${name})
endfunction()

# Marks a target as test code: the ASan build compiles it without the undefined-behaviour checks, which are
# for the product's code, and the TSan build without optimising it (an option of the target itself would come
# before aei_warnings' and be overridden).
function(aei_test_compile_options target)
    set_target_properties(${target} PROPERTIES AEI_TEST_CODE ON)
endfunction()

# Precompiled headers for the test code (the product's code compiles without them): GoogleTest and the standard
# library are about a third of a test file's compile time, parsed once per group instead of once per file. The
# targets of a group share one precompiled header: the group's first target makes it and the others use it, so
# the targets of a group are compiled with the same options (GCC refuses a header made with others, and -Winvalid-pch
# makes that an error); a folder whose deps bring options of their own (Qt's) has a group of its own.
set(aei_pch_default ON)
if(AEI_SANITIZE STREQUAL "fuzzer")
    set(aei_pch_default OFF)
endif()
option(AEI_PCH "Precompiled headers for the test code" ${aei_pch_default})
set(AEI_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h> <algorithm> <chrono> <cstdint> <cstring> <filesystem>
                         <functional> <map> <memory> <optional> <sstream> <string> <string_view> <thread> <vector>)

# aei_precompile_headers(TARGET GROUP): TARGET uses GROUP's precompiled header of AEI_TEST_PCH_HEADERS.
function(aei_precompile_headers target group)
    if(NOT AEI_PCH)
        return()
    endif()
    get_property(donor GLOBAL PROPERTY AEI_PCH_GROUP_${group})
    if(donor)
        target_precompile_headers(${target} REUSE_FROM ${donor})
    else()
        target_precompile_headers(${target} PRIVATE ${AEI_TEST_PCH_HEADERS})
        set_property(GLOBAL PROPERTY AEI_PCH_GROUP_${group} ${target})
    endif()
endfunction()

# aei_add_test(NAME SOURCES... DEPS targets... [LABELS labels...] [TIMEOUT seconds] [PCH_GROUP group])
function(aei_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT;PCH_GROUP" "SOURCES;DEPS;LABELS" ${ARGN})
    if(NOT ARG_PCH_GROUP)
        set(ARG_PCH_GROUP tests)
    endif()
    if(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 60)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE aei_warnings ${ARG_DEPS} aei_testing GTest::gtest GTest::gtest_main
                                          GTest::gmock Threads::Threads)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    aei_test_compile_options(${name})
    target_compile_definitions(${name} PRIVATE AEI_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                               AEI_BINARY_DIR="${PROJECT_BINARY_DIR}")
    aei_precompile_headers(${name} ${ARG_PCH_GROUP})
    gtest_discover_tests(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
                         DISCOVERY_TIMEOUT 60)
endfunction()

# aei_add_folder_library(NAME DEPS...): a static library of every .cpp of the calling folder and its
# sub-folders (a layer's sub-folders group its parts by concern; they are one library).
function(aei_add_folder_library name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    aei_add_library(${name} SOURCES ${sources} DEPS ${ARGN})
endfunction()

# aei_add_folder_tests(DEPS... [OWN_PROGRAM files...] [PCH_GROUP group]): the *_test.cpp files of the calling
# folder, one test program per label: files named *_peer_test.cpp get the label "peer", *_slow_test.cpp "slow",
# *_gui_test.cpp "gui", others "unit". One program for many files links once instead of once per file (the
# largest part of the test builds' link time); every test still runs as a process of its own. A file named in
# OWN_PROGRAM gets a program of its own, named after it (one that a build makes alone). Shared test helpers
# of the folder (*.cpp not ending in _test.cpp) are linked into each program. aei_test_program gives the
# program a file is in. A folder whose deps bring compile options of their own (Qt's) names a precompiled
# header group of its own.
function(aei_add_folder_tests)
    cmake_parse_arguments(ARG "" "PCH_GROUP" "OWN_PROGRAM" ${ARGN})
    if(NOT ARG_PCH_GROUP)
        set(ARG_PCH_GROUP tests)
    endif()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    set(helpers ${all})
    if(tests)
        list(REMOVE_ITEM helpers ${tests})
    endif()
    set(deps ${ARG_UNPARSED_ARGUMENTS})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "^tests/" "" folderName "${folder}")
    string(REPLACE "/" "_" folderName "${folderName}")
    if(helpers)
        # The folder's helpers are compiled once, not once per program; every program still links every one
        # of them (an object library), as a helper may be found by the runtime alone (a sanitizer's options).
        set(helperLibrary "${folderName}_helpers")
        add_library(${helperLibrary} OBJECT ${helpers})
        target_link_libraries(${helperLibrary} PUBLIC aei_warnings ${deps} aei_testing GTest::gtest GTest::gmock
                                                      Threads::Threads)
        target_include_directories(${helperLibrary} PRIVATE ${PROJECT_SOURCE_DIR})
        target_compile_definitions(${helperLibrary} PRIVATE AEI_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                            AEI_BINARY_DIR="${PROJECT_BINARY_DIR}")
        aei_test_compile_options(${helperLibrary})
        aei_precompile_headers(${helperLibrary} ${ARG_PCH_GROUP})
        list(APPEND deps ${helperLibrary})
    endif()
    foreach(label unit peer slow gui)
        set(sources_${label})
    endforeach()
    foreach(test IN LISTS tests)
        get_filename_component(base ${test} NAME_WE)
        get_filename_component(name ${test} NAME)
        set(label unit)
        if(base MATCHES "_peer_test$")
            set(label peer)
        elseif(base MATCHES "_slow_test$")
            set(label slow)
        elseif(base MATCHES "_gui_test$")
            set(label gui)
        endif()
        if(name IN_LIST ARG_OWN_PROGRAM)
            aei_add_test(${base} SOURCES ${test} DEPS ${deps} LABELS ${label} TIMEOUT ${aei_timeout_${label}}
                         PCH_GROUP ${ARG_PCH_GROUP})
            set_property(GLOBAL PROPERTY AEI_TEST_PROGRAM_${base} ${base})
        else()
            list(APPEND sources_${label} ${test})
            set_property(GLOBAL PROPERTY AEI_TEST_PROGRAM_${base} ${folderName}_${label}_tests)
        endif()
    endforeach()
    foreach(label unit peer slow gui)
        if(sources_${label})
            aei_add_test(${folderName}_${label}_tests SOURCES ${sources_${label}} DEPS ${deps} LABELS ${label}
                         TIMEOUT ${aei_timeout_${label}} PCH_GROUP ${ARG_PCH_GROUP})
        endif()
    endforeach()
endfunction()

# A test's time limit by label, in seconds.
set(aei_timeout_unit 60)
set(aei_timeout_peer 120)
set(aei_timeout_slow 300)
set(aei_timeout_gui 60)

# aei_test_program(OUT base): the test program that the folder's file <base>.cpp went into.
function(aei_test_program out base)
    get_property(program GLOBAL PROPERTY AEI_TEST_PROGRAM_${base})
    if(NOT program)
        message(FATAL_ERROR "no test program holds ${base}.cpp")
    endif()
    set(${out} ${program} PARENT_SCOPE)
endfunction()
