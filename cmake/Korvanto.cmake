# korvanto_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One test executable, registered with CTest, run under the offscreen platform.
function(korvanto_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} korvanto_testsupport GTest::gtest GTest::gmock)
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
endfunction()
