# Run with cmake -P: lays out the bundle's Resources folder at DEST_DIR from SOURCE_DIR and the
# two font files. What the program ships (the firmware file, the blank preset, the fonts) follows
# the build: a staged copy that differs is replaced. The user's data files are created only when
# absent and never replaced, so neither a rebuild nor a new install touches the user's presets.
cmake_minimum_required(VERSION 3.21)

set(user_data_files presets/Vantelo.json presets/setlist.json presets/settings.json)

file(MAKE_DIRECTORY ${DEST_DIR}/presets)

function(stage_file source relative)
    set(destination ${DEST_DIR}/${relative})
    if(NOT EXISTS "${source}" OR (relative IN_LIST user_data_files AND EXISTS "${destination}"))
        return()
    endif()
    get_filename_component(folder ${destination} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${source} ${destination} ONLY_IF_DIFFERENT)
endfunction()

file(GLOB_RECURSE shipped RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(relative ${shipped})
    stage_file(${SOURCE_DIR}/${relative} ${relative})
endforeach()

stage_file("${FUTURA_FONT}" FuturaPT-Book.otf)
stage_file("${MONO_FONT}" DroidSansMono.ttf)
