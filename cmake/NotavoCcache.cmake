# Compiles through ccache when it is installed (and no other launcher was given), so a second
# build of the same sources, in this folder or another, takes seconds. ccache has to be told
# that a precompiled header may stand for its source header (its "sloppiness"), or it would
# not cache a single file compiled with one; a launcher given as plain "ccache" gets the same.
option(NOTAVO_CCACHE "Compile through ccache when it is installed" ON)

set(_notavo_ccache_env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime)
foreach(lang C CXX)
    set(launcher "${CMAKE_${lang}_COMPILER_LAUNCHER}")
    if(NOT launcher AND NOTAVO_CCACHE)
        find_program(NOTAVO_CCACHE_PROGRAM ccache)
        if(NOTAVO_CCACHE_PROGRAM)
            set(launcher ${NOTAVO_CCACHE_PROGRAM})
        endif()
    endif()
    list(LENGTH launcher words)
    if(words EQUAL 1 AND launcher MATCHES "(^|/)ccache$")
        set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${_notavo_ccache_env} ${launcher})
    endif()
endforeach()
