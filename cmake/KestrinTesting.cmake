enable_testing()

# Every test runs headless and on the FFmpeg media back end, as the program does.
set(KESTRIN_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false;QT_MEDIA_BACKEND=ffmpeg")

# kestrin_add_test(tst_name SOURCES a.cpp ... [LIBS extra ...])
# One Qt Test executable per unit, run headless by CTest.
function(kestrin_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE kestrin_app Qt6::Test kestrin_test_paths ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    add_dependencies(${name} kestrin_app_lazy)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${KESTRIN_TEST_ENVIRONMENT}"
        TIMEOUT 120)
endfunction()

# kestrin_web_engine_test(tst_name), in the folder that added the test: what a test needs to
# start Qt WebEngine. The program itself starts the engine without its sandbox as root, so
# tests run as CI does; Debian's Qt WebEngine frees one of its own objects with a mismatched
# size, which is not ours to fix.
function(kestrin_web_engine_test name)
    if(KESTRIN_SANITIZE)
        set_property(TEST ${name} APPEND PROPERTY
            ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0")
    endif()
endfunction()
