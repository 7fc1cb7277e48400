# Tables of test cases leave out the trailing fields a case does not need, and
# connection settings in tests and benchmarks leave out what they do not set:
# not a warning there.
function(korvanto_test_warnings target)
    if(NOT MSVC)
        target_compile_options(${target} PRIVATE -Wno-missing-field-initializers)
    endif()
endfunction()

# korvanto_add_test(<name> [DADOS] SOURCES <files...> LIBS <targets...>)
# One test executable, registered with CTest, run under the offscreen platform.
# DADOS: a program of the data core alone, with a main that opens no window and
# links no GUI library (nor the test database, which needs the schema).
function(korvanto_add_test name)
    cmake_parse_arguments(ARG "DADOS" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_DADOS)
        set(suporte korvanto_testsupport_dados)
    else()
        set(suporte korvanto_testsupport)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${suporte} GTest::gtest GTest::gmock)
    korvanto_test_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVANTO_TEST_NAME=${name}"
        TIMEOUT 600)
endfunction()

# korvanto_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(korvanto_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    korvanto_test_warnings(${name})
endfunction()

# korvanto_find_library(<name> [PACKAGE <package> TARGETS <targets...>] [PKGCONFIG <module>]
#                       [HEADER <file> LIBRARY <names...>])
# The target korvanto::<name> for an outside library: the library's own CMake
# package when one is installed (vcpkg, MSYS2, a build of its own), else its
# pkg-config module, else a plain search for its header and library. Called from
# the top directory, so every area sees the target.
function(korvanto_find_library name)
    cmake_parse_arguments(ARG "" "PACKAGE;PKGCONFIG;HEADER" "TARGETS;LIBRARY" ${ARGN})
    add_library(korvanto::${name} INTERFACE IMPORTED)
    if(ARG_PACKAGE)
        find_package(${ARG_PACKAGE} CONFIG QUIET)
        foreach(t IN LISTS ARG_TARGETS)
            if(TARGET ${t})
                target_link_libraries(korvanto::${name} INTERFACE ${t})
                message(STATUS "${name}: CMake package ${ARG_PACKAGE} (${t})")
                return()
            endif()
        endforeach()
    endif()
    if(ARG_PKGCONFIG)
        find_package(PkgConfig QUIET)
        if(PKG_CONFIG_FOUND)
            pkg_check_modules(KORVANTO_PC_${name} QUIET IMPORTED_TARGET ${ARG_PKGCONFIG})
            if(KORVANTO_PC_${name}_FOUND)
                target_link_libraries(korvanto::${name} INTERFACE PkgConfig::KORVANTO_PC_${name})
                message(STATUS "${name}: pkg-config module ${ARG_PKGCONFIG}")
                return()
            endif()
        endif()
    endif()
    if(ARG_HEADER AND ARG_LIBRARY)
        find_path(KORVANTO_${name}_INCLUDE_DIR ${ARG_HEADER})
        find_library(KORVANTO_${name}_LIBRARY NAMES ${ARG_LIBRARY})
        if(KORVANTO_${name}_INCLUDE_DIR AND KORVANTO_${name}_LIBRARY)
            target_include_directories(korvanto::${name} INTERFACE ${KORVANTO_${name}_INCLUDE_DIR})
            target_link_libraries(korvanto::${name} INTERFACE ${KORVANTO_${name}_LIBRARY})
            message(STATUS "${name}: ${KORVANTO_${name}_LIBRARY}")
            return()
        endif()
    endif()
    message(FATAL_ERROR "${name} not found: install its development files (see README)")
endfunction()
