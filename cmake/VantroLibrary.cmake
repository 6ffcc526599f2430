# vantro_library(NAME DIR DEPS...) makes a static library of every .cpp in DIR.
function(vantro_library name dir)
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    if(NOT sources)
        # A folder with headers only (or none yet) still gives a target others can link.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
        target_link_libraries(${name} INTERFACE ${ARGN})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# vantro_test(NAME DIR DEPS...) makes one GoogleTest program of every .cpp in tests/DIR.
function(vantro_test name dir)
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        VANTRO_CONTENT_DIR="${VANTRO_CONTENT_DIR}"
        VANTRO_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
        VANTRO_BINARY="$<TARGET_FILE:vantro>")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
