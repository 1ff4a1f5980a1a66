# Run with cmake -P: copies SOURCE_DIR into DEST_DIR, never replacing a file that is already there.
# The fonts are the build's own, not the user's: they follow the build.
file(MAKE_DIRECTORY ${DEST_DIR}/presets)

function(copy_if_absent source destination)
    if(NOT EXISTS ${destination} AND EXISTS ${source})
        get_filename_component(folder ${destination} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
        file(COPY_FILE ${source} ${destination})
    endif()
endfunction()

function(copy_font source destination)
    if(EXISTS "${source}")
        file(COPY_FILE ${source} ${destination} ONLY_IF_DIFFERENT)
    endif()
endfunction()

file(GLOB_RECURSE shipped RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(relative ${shipped})
    copy_if_absent(${SOURCE_DIR}/${relative} ${DEST_DIR}/${relative})
endforeach()

copy_font("${FUTURA_FONT}" ${DEST_DIR}/FuturaPT-Book.otf)
copy_font("${MONO_FONT}" ${DEST_DIR}/DroidSansMono.ttf)
