# The factory kits and lane presets of resources/factory/, packed at build time into one ZIP
# archive (the same bytes on every build: entries in a fixed order, a fixed time stamp) and
# compiled into the library layer, and so into the plug-in, as read-only data
# (aytumbo::kFactoryArchive).

# The kits in archive order, then each lane's presets in archive order.
set(AYTUMBO_FACTORY_KITS
    "Steel Factory" "Broken Clock" "Vox House" "Electro Wire" "Trap Spiral" "Swing Shop"
    "Tribal Engine" "Hyper Pulse" "Gabber Ghost" "Liquid Drum" "Acid Rain" "Arcade Crush"
    "Glass Garden" "Rust Belt" "Dub Chamber" "Noise Cathedral")
set(AYTUMBO_FACTORY_PRESETS
    "Gabber Ghost" "Swing Shop" "Noise Cathedral" "Arcade Crush" "Acid Rain" "Steel Factory"
    "Dub Chamber" "Hyper Pulse" "Liquid Drum" "Vox House" "Broken Clock" "Electro Wire"
    "Trap Spiral" "Tribal Engine" "Rust Belt" "Glass Garden")

set(factory_dir ${CMAKE_CURRENT_SOURCE_DIR}/resources/factory)
set(factory_entries)
foreach(kit IN LISTS AYTUMBO_FACTORY_KITS)
    list(APPEND factory_entries "KITS/Factory/${kit}.atkit")
endforeach()
foreach(lane BODY SNARE MACHINE METAL HIHAT)
    foreach(preset IN LISTS AYTUMBO_FACTORY_PRESETS)
        list(APPEND factory_entries "${lane}/Factory/${preset}.atpreset")
    endforeach()
endforeach()
list(TRANSFORM factory_entries PREPEND "${factory_dir}/" OUTPUT_VARIABLE factory_files)

# Files are named one by one: naming a folder would add its contents in directory order.
set(factory_zip ${CMAKE_CURRENT_BINARY_DIR}/factory.zip)
add_custom_command(
    OUTPUT ${factory_zip}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${factory_zip} --format=zip "--mtime=2026-01-01 00:00:00 UTC"
            ${factory_entries}
    WORKING_DIRECTORY ${factory_dir}
    DEPENDS ${factory_files}
    COMMENT "Packing the factory content"
    VERBATIM)

set(factory_source ${CMAKE_CURRENT_BINARY_DIR}/FactoryArchive.cpp)
add_custom_command(
    OUTPUT ${factory_source}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${factory_zip} -DOUTPUT=${factory_source} -DSYMBOL=kFactoryArchive
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${factory_zip} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedFile.cmake
    COMMENT "Embedding the factory content"
    VERBATIM)
target_sources(aytumbo_library PRIVATE ${factory_source})
