# Lays out the bundle's Resources folder beside the program, in the build and at install
# (rules in stage_resources.cmake).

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

# The staging script with its inputs; the destination (-DDEST_DIR=...) goes in front.
set(VANTELO_STAGE_ARGUMENTS
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/resources
    -DFUTURA_FONT=${VANTELO_FUTURA_FONT_FILE}
    -DMONO_FONT=${VANTELO_MONO_FONT_FILE}
    -P ${CMAKE_CURRENT_LIST_DIR}/stage_resources.cmake)

function(vantelo_stage_resources target resources_dir)
    add_custom_target(${target}_resources ALL
        COMMAND ${CMAKE_COMMAND} -DDEST_DIR=${resources_dir} ${VANTELO_STAGE_ARGUMENTS}
        COMMENT "Staging the bundle's Resources folder"
        VERBATIM)
    add_dependencies(${target} ${target}_resources)
endfunction()

# Stages the Resources folder at that path below the install prefix, by the same rules.
function(vantelo_install_resources resources_dir)
    set(arguments "")
    foreach(argument ${VANTELO_STAGE_ARGUMENTS})
        string(APPEND arguments " [==[${argument}]==]")
    endforeach()
    install(CODE "execute_process(COMMAND [==[${CMAKE_COMMAND}]==]
        \"-DDEST_DIR=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${resources_dir}\"${arguments}
        COMMAND_ERROR_IS_FATAL ANY)")
endfunction()
