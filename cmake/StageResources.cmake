# Lays out the bundle's Resources folder beside the program.
# Files the user keeps (the preset store, settings, setlist) are copied only when absent,
# so a rebuild never overwrites the user's presets.
find_file(VANTELO_FUTURA_STANDIN Beteckna.ttf PATHS /usr/share/fonts/truetype/beteckna NO_DEFAULT_PATH)
find_file(VANTELO_MONO_STANDIN NotoMono-Regular.ttf PATHS /usr/share/fonts/truetype/noto NO_DEFAULT_PATH)

set(VANTELO_STAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/stage_resources.cmake)

function(vantelo_stage_resources target resources_dir)
    add_custom_target(${target}_resources ALL
        COMMAND ${CMAKE_COMMAND}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/resources
            -DDEST_DIR=${resources_dir}
            -DFUTURA_FONT=${VANTELO_FUTURA_STANDIN}
            -DMONO_FONT=${VANTELO_MONO_STANDIN}
            -P ${VANTELO_STAGE_SCRIPT}
        COMMENT "Staging the bundle's Resources folder"
        VERBATIM)
    add_dependencies(${target} ${target}_resources)
endfunction()
