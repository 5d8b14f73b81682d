# tavix_add_tests(LIBS <targets...> TESTS <names...> [TZ <zone>] [DBUS])
#
# Builds each <name>.cpp of the current folder into a QtTest program and registers
# it with CTest. Every test runs in its own environment: a fresh HOME, XDG folders and
# TMPDIR, a pinned TZ, the offscreen platform and the staged data folder. With DBUS it
# runs under a private bus that serves as both session and system bus.
set(TAVIX_TEST_RUNNER ${CMAKE_CURRENT_LIST_DIR}/tavix-test-env.sh)

function(tavix_add_tests)
    cmake_parse_arguments(T "DBUS" "TZ" "LIBS;TESTS;SOURCES" ${ARGN})
    if(NOT T_TZ)
        set(T_TZ UTC)
    endif()
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" prefix "${folder}")
    foreach(name IN LISTS T_TESTS)
        set(target tst_${prefix}_${name})
        add_executable(${target} ${name}.cpp ${T_SOURCES})
        target_link_libraries(${target} PRIVATE Qt5::Test ${T_LIBS})
        # The plug-ins that the program loads on first use (the guides' QML views) take
        # some of its classes from the program, as they do from Tavix.
        set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
        set(dbus 0)
        if(T_DBUS)
            set(dbus 1)
        endif()
        add_test(NAME ${folder}/${name}
                 COMMAND ${TAVIX_TEST_RUNNER} $<TARGET_FILE:${target}>)
        set_tests_properties(${folder}/${name} PROPERTIES
            ENVIRONMENT "TAVIX_TEST_TZ=${T_TZ};TAVIX_TEST_DBUS=${dbus};TAVIX_SHARE_DIR=${TAVIX_STAGE_SHARE_DIR};TAVIX_BUILD_DIR=${CMAKE_BINARY_DIR}"
            TIMEOUT 300)
        # The tests that drive whole programs take the longest: CTest starts them first,
        # so that a fresh build does not end on one of them running alone. Several of them
        # wait out alarms on real minutes, which a loaded machine stretches: they get a
        # longer time-out than the rest, and so does each of their test functions (QtTest
        # ends a function after five minutes by itself; a loaded machine stretches a tour
        # beyond that). A function that truly hangs is still stopped, with its stacks
        # printed, before CTest kills the program.
        if("${folder}/${name}" IN_LIST TAVIX_MEMORY_TESTS)
            set_property(TEST ${folder}/${name} APPEND PROPERTY LABELS memory)
            add_dependencies(memory-tests ${target})
        endif()
        if(name MATCHES "(program|process|kill|recovery)test$")
            set_tests_properties(${folder}/${name} PROPERTIES COST 100 TIMEOUT 900)
            set_property(TEST ${folder}/${name} APPEND PROPERTY ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=870000")
        endif()
    endforeach()
endfunction()
