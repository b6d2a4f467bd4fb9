# Fails when a file of one layer includes a folder that layer must not see:
#   cmake -DFOLDER=<layer's folder> -DFORBIDDEN=<folder,folder,...> -DSTAMP=<file written when all
#         is well> -P LayerIncludes.cmake
# A folder named "juce" stands for JUCE's module headers. Each layer builds only on the layers
# below it (see the top-level CMakeLists.txt); an include the other way round ties it to them.
# (The engine has no JUCE include path, so a JUCE include there fails to compile anyway; this
# names the file and line first.)
string(REPLACE "," ";" FORBIDDEN "${FORBIDDEN}")
file(GLOB_RECURSE files "${FOLDER}/*.h" "${FOLDER}/*.cpp")
list(SORT files)
set(alternatives "")
foreach(folder IN LISTS FORBIDDEN)
    if(folder STREQUAL "juce")
        list(APPEND alternatives "juce_" "JuceHeader")
    else()
        list(APPEND alternatives "${folder}/")
    endif()
endforeach()
list(JOIN alternatives "|" alternatives)
set(pattern "^[ \t]*#[ \t]*include[ \t]*[<\"](\\.\\./)*(${alternatives})")
set(found "")
foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        file(RELATIVE_PATH name "${FOLDER}/.." "${file}")
        string(APPEND found "\n  ${name}: ${line}")
    endforeach()
endforeach()
if(found)
    get_filename_component(layer "${FOLDER}" NAME)
    list(JOIN FORBIDDEN ", " names)
    message(FATAL_ERROR "${layer}/ must not include ${names} (move the code up a layer, or the "
                        "header down):${found}")
endif()
file(TOUCH "${STAMP}")
