/*
 * Builds the device's command messages: each fills some bytes of the shared info block, packs it
 * alone as a type-9 packet in the encoder's buffer and hands back that buffer and its length.
 * download_start builds the preset-image message, then the settings message in the same buffer.
 */
#include "sysexcommands.h"

#include "devicerecords.h"
#include "sysexencoder.h"

namespace {

// The command has to be set before on_off_common, which builds the message from the info block as
// it stands at that moment.
void info_command(unsigned short command, char **out, int *len, int state, int save)
{
    standalone_info_set_command(command);
    on_off_common(state, save);
    *out = midi_sx_buffer();
    *len = midi_sx_length();
}

} // namespace

void on_off_common(int state, int save)
{
    standalone_info[standalone_info_state] = lowEightBits(state);
    standalone_info[standalone_info_save] = lowEightBits(save);
    midi_sx_header();
    midi_sx_packet(sx_type_command, standalone_info, standalone_info_size);
    midi_sx_close();
}

void t_device_standalone(char **out, int *len, int state, int save)
{
    info_command(sx_command_standalone, out, len, state, save);
}

void t_device_tether(char **out, int *len, int state, int save)
{
    info_command(sx_command_tether, out, len, state, save);
}

void t_device_nav_tether(char **out, int *len, int state, int save)
{
    info_command(sx_command_nav_tether, out, len, state, save);
}

void download_start(int, const unsigned char *image, int presets, const unsigned char *settings, int length)
{
    send_standalone_image(image, presets);
    send_standalone_settings(settings, length);
}

int firmware_compatable(const void *)
{
    return 1;
}
