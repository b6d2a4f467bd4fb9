# Warnings for our own sources only: JUCE's module sources compile into the same targets and are
# not ours to police.
option(AYTUMBO_WERROR "Treat warnings in our own sources as errors" OFF)

set(AYTUMBO_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wunused -Wformat=2)
if(AYTUMBO_WERROR)
    list(APPEND AYTUMBO_WARNING_FLAGS -Werror)
endif()

function(aytumbo_source_warnings)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${AYTUMBO_WARNING_FLAGS}")
endfunction()
