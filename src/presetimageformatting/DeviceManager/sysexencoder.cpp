/*
 * Packs data into the device's SysEx format in one static buffer. A builder calls midi_sx_header,
 * then a packet preamble, then for each block its data and a close that writes the next block's
 * length, then flush and close. The running crc and the 7-bit group state carry from call to call,
 * so this order must hold. The preset-image and settings builders follow it and pass the result to
 * sx_send_list.
 */
#include "sysexencoder.h"

#include "sysexdump.h"

#include <cstdio>

const unsigned char sx_header_id[sx_header_id_size] = {0xF0, 0x00, 0x01, 0x55, 0x7A, 0x14};

unsigned char standalone_info[standalone_info_size] = {};

// clang-format off
const unsigned char fw_query_syx[fw_query_syx_length] = {
    0xF0, 0x00, 0x01, 0x55, 0x7A, 0x14,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x01,
    0x00, 0x00, 0x00, 0x00, 0x04, 0x40, 0x00, 0x30,
    0xF7,
};
// clang-format on

unsigned char message[midi_sx_buffer_size] = {};
int message_len = 0;
// This value is reset at each preamble and at each block's data, so each CRC covers one preamble,
// or one block's data plus its tail's next length.
uint16_t crc = 0;
int midi_hi_bits = 0;
int midi_hi_count = 0;

namespace {

constexpr unsigned char sx_packet_start = 0x01;
constexpr unsigned char sx_end = 0xF7;

// midi_buffer_put_core sets this flag and midi_sx_header clears it.
bool message_overflow = false;

unsigned char highByte(unsigned short value)
{
    return static_cast<unsigned char>(value >> 8);
}

unsigned char lowByte(unsigned short value)
{
    return static_cast<unsigned char>(value & 0xFF);
}

bool lengthIsEmpty(int length)
{
    // Only the low 16 bits count, as the u16 field would hold them: 0x10000 counts as empty.
    return (length & 0xFFFF) == 0;
}

} // namespace

void standalone_info_set_command(unsigned short command)
{
    standalone_info[standalone_info_command] = highByte(command);
    standalone_info[standalone_info_command + 1] = lowByte(command);
}

uint16_t crc16_step(uint16_t crcValue, unsigned char b)
{
    // A byte of 0x80 or above enters as 0xFF00 + b, and v keeps 16 bits so those high bits reach
    // x. The cast drops whatever is shifted past 16 bits.
    const uint32_t s = b < 0x80 ? b : 0xFF00u + b;
    const uint32_t v = ((crcValue >> 8) ^ s) & 0xFFFFu;
    const uint32_t x = v ^ (v >> 4);
    // For example, from 0xFFFF with b = 0x00: v = 0xFF, x = 0xF0, and the result is 0xE1F0.
    return static_cast<uint16_t>((uint32_t(crcValue) << 8) ^ (x << 12) ^ (x << 5) ^ x);
}

unsigned char midi_sx_group_byte(const unsigned char *group, int k)
{
    return static_cast<unsigned char>((group[k] & 0x7F) | (((group[7] >> k) & 1) << 7));
}

void crc_byte(char b)
{
    crc = crc16_step(crc, static_cast<unsigned char>(b));
}

void midi_buffer_put_core(unsigned char b)
{
    // The last cell takes every byte past the end; the length stops there, so a message
    // that does not fit is cut. The flag lets the sender refuse it instead of passing it on.
    message[message_len] = b;
    if (message_len <= midi_sx_buffer_size - 2) {
        ++message_len;
    } else {
        message_overflow = true;
    }
}

void midi_buffer_put_nulls(int count)
{
    for (int i = 0; i < count; ++i) {
        midi_buffer_put_core(0x00);
    }
}

void midi_chunk_init()
{
    midi_hi_count = 0;
    midi_hi_bits = 0;
}

void midi_sx_encode_char(unsigned char b)
{
    // Bit 7 of the group's k-th byte ends up in bit k of the group's MSB byte; the shifts
    // of the next group push the old bits out.
    midi_hi_bits = (midi_hi_bits | (b & 0x80)) >> 1;
    midi_buffer_put_core(b & 0x7F);
    if (++midi_hi_count == 7) {
        midi_hi_count = 0;
        midi_buffer_put_core(static_cast<unsigned char>(midi_hi_bits));
    }
}

void midi_sx_encode_crc_char(unsigned char b)
{
    crc_byte(static_cast<char>(b));
    // The CRC sees the byte before packing, so it covers the decoded values, not the raw 7-bit
    // bytes.
    midi_sx_encode_char(b);
}

void midi_sx_encode_int(unsigned short value)
{
    midi_sx_encode_char(highByte(value));
    midi_sx_encode_char(lowByte(value));
}

void midi_sx_encode_crc_int(unsigned short value)
{
    midi_sx_encode_crc_char(highByte(value));
    midi_sx_encode_crc_char(lowByte(value));
}

void midi_sx_data_crc(const unsigned char *data, int length)
{
    if (lengthIsEmpty(length)) {
        return;
    }
    for (int i = 0; i < length; ++i) {
        midi_sx_encode_crc_char(data[i]);
    }
}

void midi_sx_header()
{
    message_overflow = false;
    message_len = 0;
    for (unsigned char b : sx_header_id) {
        midi_buffer_put_core(b);
    }
    // Pads the 6 identification bytes with zeros up to the 17-byte header.
    midi_buffer_put_nulls(midi_sx_header_size - message_len);
}

void midi_sx_packet_preamble(unsigned short type, unsigned short length)
{
    // The preamble CRC covers the type and length only, and it is written without entering itself.
    // The group count restarts after the raw 01, so decoding can align there.
    crc = crc16_start;
    midi_buffer_put_core(sx_packet_start);
    midi_chunk_init();
    midi_sx_encode_crc_int(type);
    // The length counts the block's 4-byte tail: a 7-byte info block is sent as 11.
    midi_sx_encode_crc_int(static_cast<unsigned short>(length + 4));
    midi_sx_encode_int(crc);
}

void midi_sx_packet_data(const unsigned char *data, int length)
{
    crc = crc16_start;
    midi_sx_data_crc(data, length);
}

void midi_sx_packet_data_close(int nextLength)
{
    // 0 tells the decoder that no block follows; otherwise this is the next block's data length
    // plus its tail.
    const unsigned short next = lengthIsEmpty(nextLength) ? 0 : static_cast<unsigned short>(nextLength + 4);
    midi_sx_encode_crc_int(next);
    midi_sx_encode_int(crc);
}

void midi_sx_flush()
{
    // Zero bytes fill the last group so that its high-bit byte gets written; they stay out of the
    // CRC.
    while (midi_hi_count != 0) {
        midi_sx_encode_char(0x00);
    }
}

void midi_sx_close()
{
    midi_buffer_put_core(sx_end);
}

void midi_sx_packet(unsigned short type, const unsigned char *data, int length)
{
    midi_sx_packet_preamble(type, static_cast<unsigned short>(length));
    midi_sx_packet_data(data, length);
    midi_sx_packet_data_close(0);
    midi_sx_flush();
}

char *midi_sx_buffer()
{
    return reinterpret_cast<char *>(message);
}

char *midi_sysex_data()
{
    return midi_sx_buffer();
}

int midi_sx_length()
{
    return message_len;
}

int midi_sysex_len()
{
    return midi_sx_length();
}

unsigned char midi_sx_byte(int index)
{
    return message[index];
}

bool midi_sx_overflowed()
{
    return message_overflow;
}

void send_standalone_image(const unsigned char *data, int presets)
{
    std::printf("send_sa_image: found %d presets", presets);
    std::fflush(stdout);
    download_file_open();

    midi_sx_header();
    standalone_info_set_command(sx_command_preset_image);
    standalone_info[standalone_info_state] = 0;
    standalone_info[standalone_info_save] = 0;
    standalone_info[standalone_info_reserved] = 0;
    // Only the count's low eight bits fit the byte: 300 presets are sent as 44, while the loop
    // still sends all 300 records.
    standalone_info[standalone_info_presets] = static_cast<unsigned char>(presets & 0xFF);
    midi_sx_packet_preamble(sx_type_command, standalone_info_size);
    midi_sx_packet_data(standalone_info, standalone_info_size);
    // Each record is a block of its own: the previous block's close announces 191 bytes, then the
    // record's data restarts the CRC.
    for (int i = 0; i < presets; ++i) {
        midi_sx_packet_data_close(sx_preset_record_size);
        midi_sx_packet_data(data + sx_preset_record_size * i, sx_preset_record_size);
    }
    midi_sx_packet_data_close(0);
    midi_sx_flush();
    midi_sx_close();

    sx_send_list(0, "image");
    download_file_close();
}

void send_standalone_settings(const unsigned char *data, int length)
{
    // Bytes 3 to 6 keep what the previous message left: after a preset image, byte 5 still
    // holds its preset count, and the device receives it so.
    standalone_info_set_command(sx_command_settings);
    standalone_info[standalone_info_state] = 0;

    midi_sx_header();
    midi_sx_packet_preamble(sx_type_command, standalone_info_size);
    midi_sx_packet_data(standalone_info, standalone_info_size);
    midi_sx_packet_data_close(length);
    // The settings go out as one block after the info block, announced by the close above.
    midi_sx_packet_data(data, length);
    midi_sx_packet_data_close(0);
    midi_sx_flush();
    midi_sx_close();

    sx_send_list(0, "settings");
}
