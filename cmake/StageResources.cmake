# Lays out the bundle's Resources folder beside the program.
# Files the user keeps (the preset store, settings, setlist) are copied only when absent,
# so a rebuild never overwrites the user's presets.

# Free stand-ins (Debian packages fonts-beteckna and fonts-noto-mono) for the two faces the forms
# name, shipped under the file names the editor loads: BetecknaGS for Futura PT, Noto Sans Mono,
# Droid Sans Mono's descendant, for Droid Sans Mono.
find_file(VANTELO_FUTURA_FONT_FILE BetecknaGS.ttf PATHS /usr/share/fonts/truetype/beteckna NO_DEFAULT_PATH)
find_file(VANTELO_FUTURA_BOLD_FONT_FILE BetecknaGS-Bold.ttf PATHS /usr/share/fonts/truetype/beteckna NO_DEFAULT_PATH)
find_file(VANTELO_MONO_FONT_FILE NotoSansMono-Regular.ttf PATHS /usr/share/fonts/truetype/noto NO_DEFAULT_PATH)
foreach(font VANTELO_FUTURA_FONT_FILE VANTELO_FUTURA_BOLD_FONT_FILE VANTELO_MONO_FONT_FILE)
    if(NOT ${font})
        message(WARNING "${font} not found (scripts/setup.sh installs it): the editor falls back to the system's fonts")
        set(${font} "")
    endif()
endforeach()

set(VANTELO_STAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/stage_resources.cmake)

function(vantelo_stage_resources target resources_dir)
    add_custom_target(${target}_resources ALL
        COMMAND ${CMAKE_COMMAND}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/resources
            -DDEST_DIR=${resources_dir}
            -DFUTURA_FONT=${VANTELO_FUTURA_FONT_FILE}
            -DMONO_FONT=${VANTELO_MONO_FONT_FILE}
            -P ${VANTELO_STAGE_SCRIPT}
        COMMENT "Staging the bundle's Resources folder"
        VERBATIM)
    add_dependencies(${target} ${target}_resources)
endfunction()
