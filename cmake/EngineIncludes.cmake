# Fails when a file of the engine includes JUCE or a folder of a layer above the engine:
#   cmake -DFOLDER=<engine folder> -DSTAMP=<file written when all is well> -P EngineIncludes.cmake
# The engine is the JUCE-free bottom layer that seq/, generator/, library/, plugin/ and editor/
# build on; an include the other way round would tie it to them. (A JUCE include fails to compile
# anyway, as the engine target has no JUCE include path; this names the file and line first.)
file(GLOB_RECURSE files "${FOLDER}/*.h" "${FOLDER}/*.cpp")
list(SORT files)
set(forbidden "^[ \t]*#[ \t]*include[ \t]*[<\"](\\.\\./)*(juce_|JuceHeader|plugin/|editor/|library/|seq/|generator/|tools/)")
set(found "")
foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "${forbidden}")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        file(RELATIVE_PATH name "${FOLDER}/.." "${file}")
        string(APPEND found "\n  ${name}: ${line}")
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "engine/ must not include JUCE, plugin/, editor/, library/, seq/, generator/ "
                        "or tools/ (move the code up a layer, or the header down):${found}")
endif()
file(TOUCH "${STAMP}")
