#ifndef SYSEXENCODER_H
#define SYSEXENCODER_H

// The device's SysEx packet format, written by plain functions over one static output buffer.
//
// A message is F0, 16 fixed header bytes, the raw packet start 01, the packet in 7-bit groups
// (7 bytes with bit 7 cleared, then one byte holding their seven high bits) and F7. The decoded
// packet is a preamble {type, length, crc}, then blocks, each its data followed by a tail
// {next_length, crc}; fields are u16 big-endian and every crc is the CRC-16 below.
//
// The buffer, the encoder state and the info block exist once for the program. A message stays
// valid only until the next midi_sx_header(): whoever takes it must be done with it by then.

#include <cstdint>

constexpr int midi_sx_buffer_size = 50000;
constexpr int midi_sx_header_size = 17;

// The bytes that open the header: F0 and the device's identification.
constexpr int sx_header_id_size = 6;
extern const unsigned char sx_header_id[sx_header_id_size];

// Packet types.
constexpr unsigned short sx_type_fw_query = 0;
constexpr unsigned short sx_type_fw_status = 5;
constexpr unsigned short sx_type_command = 9;
constexpr unsigned short sx_type_debug = 12;

// The 7-byte info block that opens every command packet, kept for the program's life. Each
// sender writes only its own bytes; the rest keep what the previous message left there.
constexpr int standalone_info_size = 7;
constexpr int standalone_info_command = 0; // u16 big-endian, bytes 0 and 1
constexpr int standalone_info_state = 2;
constexpr int standalone_info_save = 3;
constexpr int standalone_info_presets = 5;
constexpr int standalone_info_reserved = 4;
extern unsigned char standalone_info[standalone_info_size];
void standalone_info_set_command(unsigned short command);

// Info block commands.
constexpr unsigned short sx_command_preset_image = 0;
constexpr unsigned short sx_command_settings = 2;
constexpr unsigned short sx_command_standalone = 3;
constexpr unsigned short sx_command_tether = 4;
constexpr unsigned short sx_command_nav_tether = 8;

// Size of one preset record in the preset-image message.
constexpr int sx_preset_record_size = 191;

// The firmware status block, the first block of a type-5 packet: the build (u16 big-endian),
// four status letters ("GG" first when intact) and the version text up to its 00.
constexpr int sx_status_build_pos = 2;
constexpr int sx_status_letters_pos = 8;
constexpr int sx_status_letter_count = 4;
constexpr int sx_status_version_pos = 12;

// The firmware query, stored whole: a type-0 packet without block after 40 filler bytes.
constexpr int fw_query_syx_length = 67;
extern const unsigned char fw_query_syx[fw_query_syx_length];

// Encoder state.
extern unsigned char message[midi_sx_buffer_size];
extern int message_len;
extern uint16_t crc;
extern int midi_hi_bits;
extern int midi_hi_count;

// One byte through the CRC-16 (start 0xFFFF, polynomial 0x1021, no final inversion) with the
// device's rule: the byte enters sign-extended, so 0x80 and above enter as 0xFF00 + b.
constexpr uint16_t crc16_start = 0xFFFF;
uint16_t crc16_step(uint16_t crcValue, unsigned char b);

// Decoded byte k (0 to 6) of a full 7-bit group of eight raw bytes: raw byte k's low seven
// bits, and bit k of the eighth byte as bit 7.
unsigned char midi_sx_group_byte(const unsigned char *group, int k);

// Packing primitives.
void midi_buffer_put_core(unsigned char b);
void midi_buffer_put_nulls(int count);
void midi_chunk_init();
void midi_sx_encode_char(unsigned char b);
void midi_sx_encode_crc_char(unsigned char b);
void midi_sx_encode_int(unsigned short value);
void midi_sx_encode_crc_int(unsigned short value);
void midi_sx_data_crc(const unsigned char *data, int length);
void crc_byte(char b);

// Message building, in the order a builder calls them.
void midi_sx_header();
void midi_sx_packet_preamble(unsigned short type, unsigned short length);
void midi_sx_packet_data(const unsigned char *data, int length);
void midi_sx_packet_data_close(int nextLength);
void midi_sx_flush();
void midi_sx_close();
void midi_sx_packet(unsigned short type, const unsigned char *data, int length);

// The finished message.
char *midi_sx_buffer();
char *midi_sysex_data();
int midi_sx_length();
int midi_sysex_len();
unsigned char midi_sx_byte(int index);
// Whether the message being built ran past the buffer's end and was cut (no closing F7).
bool midi_sx_overflowed();

// Builders: the preset image (presets records of 191 bytes back to back) and the settings image.
void send_standalone_image(const unsigned char *data, int presets);
void send_standalone_settings(const unsigned char *data, int length);

#endif // SYSEXENCODER_H
