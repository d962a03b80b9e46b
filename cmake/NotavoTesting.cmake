# notavo_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
#
# One QtTest executable per class under test. Every test runs with its own program folder
# (NOTAVO_HOME) and XDG folders, created by the test support library; widget tests run
# offscreen. Tests labelled "gui" or "e2e" run one at a time.
function(notavo_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE notavo_testsupport Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set(_env "QT_QPA_PLATFORM=offscreen" "NOTAVO_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
             "LC_ALL=C.UTF-8")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 300)
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
        if("gui" IN_LIST ARG_LABELS OR "e2e" IN_LIST ARG_LABELS)
            set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
        endif()
    endif()
endfunction()
