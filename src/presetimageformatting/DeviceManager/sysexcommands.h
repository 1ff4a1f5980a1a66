#ifndef SYSEXCOMMANDS_H
#define SYSEXCOMMANDS_H

// Command messages: a type-9 packet of the info block alone. Each builder writes only some info
// bytes (the command, the state and the save argument); the others keep what the previous
// message left. The message is built in the encoder's output buffer.

void t_device_standalone(char **out, int *len, int state, int save);
void t_device_tether(char **out, int *len, int state, int save);
void t_device_nav_tether(char **out, int *len, int state, int save);
// Writes the state and save bytes only and builds the message with the command left as it is.
void on_off_common(int state, int save);

// Builds the preset-image message, then the settings message (which replaces it in the buffer)
// and hands that one to the SysEx dump target.
void download_start(int first, const unsigned char *image, int presets, const unsigned char *settings, int length);

// Every firmware takes these commands.
int firmware_compatable(const void *firmware);

#endif // SYSEXCOMMANDS_H
