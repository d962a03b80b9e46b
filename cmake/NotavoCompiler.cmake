# Warning and sanitizer flags shared by every target of the project.
add_library(notavo_options INTERFACE)
target_compile_options(notavo_options INTERFACE -Wall -Wextra -Wpedantic
                                                $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
                                                -Wno-missing-field-initializers)
target_compile_definitions(notavo_options INTERFACE QT_NO_FOREACH QT_NO_URL_CAST_FROM_STRING)
if(NOTAVO_WERROR)
    target_compile_options(notavo_options INTERFACE -Werror)
endif()

if(NOTAVO_SANITIZE)
    set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_compile_options(notavo_options INTERFACE ${_san})
    target_link_options(notavo_options INTERFACE ${_san})
endif()

# Puts a program into the distribution folder.
function(notavo_dist_program target)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${NOTAVO_DIST_DIR})
endfunction()
