# Warning, hardening and sanitizer flags shared by every target of the project.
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
elseif(NOT NOTAVO_FUZZ)
    # The hardening Debian builds its packages with: checked string and memory functions
    # (which need the optimiser), a stack protector, and relocations resolved at start and
    # then made read-only. Sanitizer and fuzzing builds do their own checking.
    target_compile_options(notavo_options INTERFACE
                           $<$<NOT:$<CONFIG:Debug>>:-Wp,-D_FORTIFY_SOURCE=2>
                           -fstack-protector-strong)
    target_link_options(notavo_options INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()

# Puts a program into the distribution folder.
function(notavo_dist_program target)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${NOTAVO_DIST_DIR})
endfunction()
