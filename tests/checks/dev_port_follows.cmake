# Configures the build settings again and again in one build directory and reads the
# development addresses from the generated source: they follow the port unless set by hand.
set(build ${WORK_DIR}/dev_port)
file(REMOVE_RECURSE ${build})

function(configure)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/checks/fixtures/dev_port -B ${build}
            -DKESTRIN_SOURCE_DIR=${SOURCE_DIR} ${ARGN}
        RESULT_VARIABLE result OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "configure ${ARGN} failed")
    endif()
endfunction()

# count: how often origin stands in the generated source.
function(expect origin count)
    file(READ ${build}/generated/build_settings.cpp source)
    string(REGEX MATCHALL "${origin}" found "${source}")
    list(LENGTH found n)
    if(NOT n EQUAL count)
        message(FATAL_ERROR "${origin}: ${n} times, expected ${count}")
    endif()
endfunction()

configure(-DKESTRIN_DEV_SERVICE_PORT=40001)
expect("http://127.0.0.1:40001" 4)
configure(-DKESTRIN_DEV_SERVICE_PORT=40002)
expect("http://127.0.0.1:40002" 4)
expect("http://127.0.0.1:40001" 0)
# One set by hand stays through later port changes; the others still follow.
configure(-DKESTRIN_DEV_API_BASE_URL=http://127.0.0.1:9000)
configure(-DKESTRIN_DEV_SERVICE_PORT=40003)
expect("http://127.0.0.1:9000" 1)
expect("http://127.0.0.1:40003" 3)
# A build directory configured before the derived values were recorded follows too.
file(REMOVE_RECURSE ${build})
configure(-DKESTRIN_DEV_SERVICE_PORT=40004)
file(READ ${build}/CMakeCache.txt cache)
string(REGEX REPLACE "_KESTRIN_DERIVED_[^\n]*\n" "" cache "${cache}")
file(WRITE ${build}/CMakeCache.txt "${cache}")
configure(-DKESTRIN_DEV_SERVICE_PORT=40005)
expect("http://127.0.0.1:40005" 4)
file(REMOVE_RECURSE ${build})
