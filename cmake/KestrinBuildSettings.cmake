# The build flavour and every deployment value of the three environments are cache
# variables compiled into one generated source, so a packager or a test can point a
# build at any service without touching the code.

set(KESTRIN_FLAVOR "" CACHE STRING
    "Build flavour: dev, qa or prod; left empty, Release builds are prod and others dev")
# Worked out at every configure, so switching a build directory to Release switches it to prod.
if(KESTRIN_FLAVOR STREQUAL "")
    if(CMAKE_BUILD_TYPE STREQUAL "Release")
        set(KESTRIN_EFFECTIVE_FLAVOR prod)
    else()
        set(KESTRIN_EFFECTIVE_FLAVOR dev)
    endif()
else()
    set(KESTRIN_EFFECTIVE_FLAVOR "${KESTRIN_FLAVOR}")
endif()
# For scripts/run-dev.sh, which starts the development service only for dev builds.
file(WRITE ${CMAKE_BINARY_DIR}/flavor.txt "${KESTRIN_EFFECTIVE_FLAVOR}\n")

set(KESTRIN_DEV_SERVICE_PORT 48731 CACHE STRING "Loopback port of the local development service")
set(_kestrin_dev_origin "http://127.0.0.1:${KESTRIN_DEV_SERVICE_PORT}")
set(_kestrin_publishable_key "sb_publishable_Pa8Hq3Ty6Ub1Ro4Ie7Wd2Sf5Xg9Lj0K")
set(_kestrin_package "app.kestrin")

set(KESTRIN_PROD_API_BASE_URL "https://api.kestrin.invalid" CACHE STRING "")
set(KESTRIN_PROD_SUPABASE_URL "https://auth.kestrin.invalid" CACHE STRING "")
set(KESTRIN_PROD_SUPABASE_ANON_KEY "kestrin-prod-anon-key-unset" CACHE STRING "")
set(KESTRIN_PROD_APP_VERSION_MANAGER_URL "https://versions.kestrin.invalid" CACHE STRING "")
set(KESTRIN_PROD_GOOGLE_PLAY_PACKAGE_NAME "${_kestrin_package}" CACHE STRING "")
# The public npm content host that serves the model picker's provider icons.
set(KESTRIN_PROD_PROVIDER_ICON_HOST "https://unpkg.com" CACHE STRING "")

set(KESTRIN_QA_API_BASE_URL "https://api.dev.kestrin.invalid" CACHE STRING "")
set(KESTRIN_QA_SUPABASE_URL "https://auth.dev.kestrin.invalid" CACHE STRING "")
set(KESTRIN_QA_SUPABASE_ANON_KEY "${_kestrin_publishable_key}" CACHE STRING "")
set(KESTRIN_QA_APP_VERSION_MANAGER_URL "https://versions.dev.kestrin.invalid" CACHE STRING "")
set(KESTRIN_QA_GOOGLE_PLAY_PACKAGE_NAME "${_kestrin_package}.qa" CACHE STRING "")
set(KESTRIN_QA_PROVIDER_ICON_HOST "https://unpkg.com" CACHE STRING "")

# The development addresses follow KESTRIN_DEV_SERVICE_PORT at every configure, unless one
# was set by hand: a cached value is the port's as long as it equals what was derived last
# time (or, in a build directory from before that was recorded, any loopback origin).
# In dev the development service also serves icons made here.
foreach(_kestrin_name API_BASE_URL SUPABASE_URL APP_VERSION_MANAGER_URL PROVIDER_ICON_HOST)
    set(_kestrin_var KESTRIN_DEV_${_kestrin_name})
    set(_kestrin_derived _KESTRIN_DERIVED_DEV_${_kestrin_name})
    if(NOT DEFINED CACHE{${_kestrin_var}})
        set(_kestrin_follows TRUE)
    elseif(DEFINED CACHE{${_kestrin_derived}})
        string(COMPARE EQUAL "$CACHE{${_kestrin_var}}" "$CACHE{${_kestrin_derived}}"
            _kestrin_follows)
    elseif("$CACHE{${_kestrin_var}}" MATCHES "^http://127\\.0\\.0\\.1:[0-9]+$")
        set(_kestrin_follows TRUE)
    else()
        set(_kestrin_follows FALSE)
    endif()
    if(_kestrin_follows)
        set(${_kestrin_var} "${_kestrin_dev_origin}" CACHE STRING
            "Left as derived, it follows KESTRIN_DEV_SERVICE_PORT" FORCE)
        set(${_kestrin_derived} "${_kestrin_dev_origin}" CACHE INTERNAL "")
    else()
        set(${_kestrin_derived} "<set by hand>" CACHE INTERNAL "")
    endif()
endforeach()
set(KESTRIN_DEV_SUPABASE_ANON_KEY "${_kestrin_publishable_key}" CACHE STRING "")
set(KESTRIN_DEV_GOOGLE_PLAY_PACKAGE_NAME "${_kestrin_package}.dev" CACHE STRING "")

# Empty unless the build sets them.
set(KESTRIN_ANDROID_DISTRIBUTION_CHANNEL "" CACHE STRING "ANDROID_DISTRIBUTION_CHANNEL")
set(KESTRIN_APP_VERBOSE_LOGGING "" CACHE STRING "APP_VERBOSE_LOGGING")

# The desktop's package information: the project version and the build number.
set(KESTRIN_BUILD_NUMBER "1" CACHE STRING "Build number reported with the application version")
set(KESTRIN_APP_VERSION "${PROJECT_VERSION}")

set(KESTRIN_BUILD_SETTINGS_SOURCE ${CMAKE_BINARY_DIR}/generated/build_settings.cpp)
configure_file(${CMAKE_CURRENT_LIST_DIR}/../app/core/build_settings.cpp.in ${KESTRIN_BUILD_SETTINGS_SOURCE} @ONLY)
