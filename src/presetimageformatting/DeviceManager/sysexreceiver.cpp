/*
 * Parses the device's SysEx replies one MIDI byte at a time. sx_process checks the six bytes after
 * F0, waits for a 0x01 start byte, then feeds raw bytes into 8-byte groups that each decode to 7
 * bytes. The first six decoded bytes are the preamble: type, length and CRC. The type picks a
 * sysex_handlers entry, and the rest arrives in blocks, each ended by a four-byte tail that holds
 * the next block's length and a CRC. Handler close functions publish results that fw_status_get
 * reads.
 */
#include "sysexreceiver.h"

#include "sysexencoder.h"

#include <cstring>

uint8_t core_sx_state = core_sx_idle;
// Counts the header bytes stored so far in header state, and the decoded preamble bytes in
// preamble state.
int core_sx_count = 0;
unsigned char core_sx[7] = {};
SX_DECODE core_sx_decode = {};
PACKET_PREAMBLE packet_preamble = {};
PACKET_DATA_INFO packet_data_info = {};
unsigned char sysex_data[sysex_data_size + 1] = {};
FW_STATUS fw_status = {};
// A close function sets this to the type of the message it completed; fw_status_get returns it.
int sysex_rx_completion_type = 0;

// Indexed by packet type. Types 5 and 12 collect into sysex_data, and 6 and 7 accept and discard
// their bytes. The empty entries have null functions, so preamble_close rejects those types.
const SYSEX_HANDLER sysex_handlers[sysex_handler_count] = {
    {},
    {},
    {},
    {},
    {},
    {sysex_data, sysex_data_size, null_open, null_datum, fw_header_close},
    {nullptr, 0, null_open, null_datum, null_close},
    {nullptr, 0, null_open, null_datum, null_close},
    {},
    {},
    {},
    {},
    {sysex_data, sysex_data_size, null_open, null_datum, debug_msg_close},
};

namespace {

const unsigned char core_header_id[6] = {0x00, 0x1B, 0x48, 0x7A, 0x01, 0x00};
// One past the six header bytes: at this count header_process drops every byte, and
// core_sx_set_ignore relies on that to mute the rest of a message.
constexpr int core_header_size = 7;
// Type, length and CRC, two decoded bytes each, high byte first.
constexpr int preamble_size = 6;
constexpr int tail_size = 4;

// The receiver's own running CRC: an encode between two received bytes must not disturb it.
uint16_t core_crc = 0;

void core_crc_byte(unsigned char b)
{
    core_crc = crc16_step(core_crc, b);
}

uint16_t u16_of(const unsigned char *bytes)
{
    // High byte first: 0x01 0x2C gives 300.
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// Up to 19 characters of a version text, always ended by a 0.
void copy_version(char *destination, const char *text)
{
    const size_t length = strnlen(text, fw_status_version_size - 1);
    std::memcpy(destination, text, length);
    destination[length] = '\0';
}

// A block length counts its 4 tail bytes: 1 to 3 cannot be.
bool block_length_valid(uint16_t length)
{
    return length == 0 || length >= tail_size;
}

// No call may go through a missing function.
bool handler_usable(const SYSEX_HANDLER &handler)
{
    return handler.open && handler.datum && handler.close;
}

// Starts the current block; false when its handler does not take it.
bool packet_block_open()
{
    const SYSEX_HANDLER *handler = packet_data_info.handler;
    packet_data_info.index = 0;
    packet_data_info.ptr = handler->buffer;
    // Each block has its own CRC, restarted here, which its tail's CRC is checked against.
    crc_init();
    if (handler->buffer) {
        // A shorter block must not leave the previous message's bytes behind.
        std::memset(handler->buffer, 0, size_t(handler->size));
        return true;
    }
    return handler->open() != 0;
}

void packet_datum(unsigned char b)
{
    const SYSEX_HANDLER *handler = packet_data_info.handler;
    if (!handler->buffer) {
        handler->datum(b);
    } else if (packet_data_info.index < handler->size) {
        packet_data_info.ptr[packet_data_info.index++] = b;
    }
    // Bytes past the buffer are dropped; the CRC still covers them.
}

void packet_block_close()
{
    const unsigned char *tail = packet_data_info.tail.bytes;
    const SYSEX_HANDLER *handler = packet_data_info.handler;
    // Tail bytes 2-3 hold the CRC over the block's data and tail bytes 0-1.
    if (u16_of(tail + 2) != core_crc) {
        core_sx_set_ignore();
        handler->close(0);
        return;
    }
    handler->close(1);
    // Tail bytes 0-1 give the next block's length. 0 ends the packet, and the machine waits for
    // another 0x01. Otherwise the same handler opens a new block, and packet_data_process's loop
    // goes on with it.
    const uint16_t next_length = u16_of(tail);
    if (next_length == 0) {
        core_sx_set_packet_search();
    } else if (!block_length_valid(next_length)) {
        core_sx_set_ignore();
    } else {
        packet_data_init(&packet_data_info.tail);
    }
}

void preamble_put(int position, unsigned char b)
{
    // Positions 0-1 fill type, 2-3 length and 4-5 CRC. An even position replaces the field with
    // the high byte and the odd one ORs in the low byte, so 00 05 gives type 5.
    uint16_t *fields[3] = {&packet_preamble.type, &packet_preamble.length, &packet_preamble.crc};
    uint16_t &field = *fields[position / 2];
    field = position % 2 == 0 ? static_cast<uint16_t>(b << 8) : static_cast<uint16_t>(field | b);
}

void preamble_close()
{
    const PACKET_PREAMBLE &p = packet_preamble;
    // The preamble CRC covers only type and length. The type indexes sysex_handlers, so it must be
    // below 13 and name an entry that has all three functions.
    if (p.crc != core_crc || p.type >= sysex_handler_count || !handler_usable(sysex_handlers[p.type])
        || !block_length_valid(p.length)) {
        core_sx_set_ignore();
        return;
    }
    packet_data_handler(&sysex_handlers[p.type]);
    // Set before the block opens, because packet_data_process loops only while the state is
    // core_sx_data.
    core_sx_state = core_sx_data;
    if (!packet_block_open()) {
        core_sx_set_ignore();
    } else if (p.length == 0) {
        core_sx_set_packet_search();
    } else {
        // The group that held the preamble still has its seventh decoded byte, which becomes the
        // block's first byte.
        packet_data_process();
    }
}

void preamble_process(unsigned char raw)
{
    midi_sx_decode_put(raw);
    unsigned char b = 0;
    // Stops at six so the group's seventh byte stays in the decoder for the block.
    while (core_sx_count < preamble_size && midi_sx_decode_get(&b)) {
        // Only type and length feed the CRC; bytes 4-5 are the CRC itself.
        if (core_sx_count < 4) {
            core_crc_byte(b);
        }
        preamble_put(core_sx_count++, b);
    }
    if (core_sx_count == preamble_size) {
        preamble_close();
    }
}

void header_process(unsigned char b)
{
    // After a mismatch or core_sx_set_ignore the count sits at 7, so each byte is dropped until
    // the next F0.
    if (core_sx_count >= core_header_size) {
        return;
    }
    core_sx[core_sx_count++] = b;
    if (core_sx_count == int(sizeof core_header_id)
        && std::memcmp(core_sx, core_header_id, sizeof core_header_id) == 0) {
        core_sx_set_packet_search();
    }
}

} // namespace

void sx_init()
{
    core_sx_state = core_sx_idle;
}

void sx_process(int byte)
{
    const auto b = static_cast<unsigned char>(byte & 0xFF);
    // Every byte with the top bit set ends the current message, and only F0 starts a new one. In
    // idle, data bytes fall to the default case.
    if (b & 0x80) {
        core_sx_state = core_sx_idle;
        if (b == 0xF0) {
            core_sx_init();
        }
        return;
    }
    switch (core_sx_state) {
    case core_sx_header:
        header_process(b);
        break;
    case core_sx_packet_search:
        // Bytes between packets are skipped until a 0x01 starts a preamble.
        if (b == 0x01) {
            core_sx_packet_init();
        }
        break;
    case core_sx_preamble:
        preamble_process(b);
        break;
    case core_sx_data:
        midi_sx_decode_put(b);
        packet_data_process();
        break;
    default:
        break;
    }
}

void core_sx_init()
{
    core_sx_count = 0;
    core_sx_state = core_sx_header;
}

void core_sx_set_packet_search()
{
    core_sx_state = core_sx_packet_search;
}

void core_sx_set_ignore()
{
    // Drops the pending group and parks the machine in header state with a full count, so the rest
    // of the message is discarded.
    sx_decode_init();
    core_sx_state = core_sx_header;
    core_sx_count = core_header_size;
}

void core_sx_packet_init()
{
    sx_decode_init();
    core_sx_count = 0;
    core_sx_state = core_sx_preamble;
    crc_init();
}

void crc_init()
{
    core_crc = crc16_start;
}

void sx_decode_init()
{
    core_sx_decode.put = 0;
    core_sx_decode.get = 0;
}

void midi_sx_decode_put(unsigned char b)
{
    // A group holds 8 raw bytes; a byte arriving while the group is still full is dropped.
    if (core_sx_decode.put < sizeof core_sx_decode.group) {
        core_sx_decode.group[core_sx_decode.put++] = b;
    }
}

bool midi_sx_decode_get(unsigned char *b)
{
    SX_DECODE &d = core_sx_decode;
    // Nothing decodes until all 8 raw bytes are in. Then the 7 decoded bytes come out one by one,
    // and the group resets for the next 8.
    if (d.put < sizeof d.group) {
        return false;
    }
    *b = midi_sx_group_byte(d.group, d.get);
    if (++d.get == 7) {
        sx_decode_init();
    }
    return true;
}

void packet_data_handler(const SYSEX_HANDLER *handler)
{
    packet_data_info.handler = handler;
}

// packet_preamble.length doubles as the count of bytes left in the block.
void packet_data_init(const TAIL *tail)
{
    packet_preamble.length = u16_of(tail->bytes);
    if (!packet_block_open()) {
        core_sx_set_ignore();
    }
}

void packet_data_process()
{
    unsigned char b = 0;
    while (core_sx_state == core_sx_data && packet_preamble.length > 0 && midi_sx_decode_get(&b)) {
        // left is the count before this byte. With length 10, six data bytes (left 10 to 5) go to
        // the handler, left 4 to 1 fill tail bytes 0 to 3, and left 1 closes the block.
        const int left = packet_preamble.length--;
        // The last two bytes are the CRC itself, so they stay out of it.
        if (left > 2) {
            core_crc_byte(b);
        }
        if (left > tail_size) {
            packet_datum(b);
            continue;
        }
        packet_data_info.tail.bytes[tail_size - left] = b;
        if (left == 1) {
            // Closing may change the state, which ends the loop; a next block goes on with bytes
            // still in the group.
            packet_block_close();
        }
    }
}

int fw_status_get(int *build, int *status, char *version)
{
    // Stays 0 until a close function reports a message; sysex_completion_flag_clear sets it back.
    if (sysex_rx_completion_type == 0) {
        return 0;
    }
    *build = fw_status.build;
    *status = fw_status.status;
    copy_version(version, fw_status.version);
    return sysex_rx_completion_type;
}

unsigned char *get_sysex_debug()
{
    return sysex_data;
}

void sysex_completion_flag_clear()
{
    sysex_rx_completion_type = 0;
}

int null_open()
{
    return 1;
}

void null_datum(unsigned char)
{
}

void null_close(int)
{
}

void fw_header_close(int ok)
{
    if (!ok) {
        return;
    }
    sysex_rx_completion_type = sx_type_fw_status;
    // The build number is read high byte first; at most 19 characters of version text are kept.
    fw_status.build = u16_of(sysex_data + sx_status_build_pos);
    copy_version(fw_status.version, reinterpret_cast<const char *>(sysex_data + sx_status_version_pos));
    fw_status.status = 0;
    // status is the 1-based position of the first 'B' among the letters, or 0 when none is;
    // letters 'A','B' give 2.
    for (int i = 0; i < sx_status_letter_count; ++i) {
        if (sysex_data[sx_status_letters_pos + i] == 'B') {
            fw_status.status = i + 1;
            break;
        }
    }
}

void debug_msg_close(int)
{
    // The message text stays in sysex_data, which get_sysex_debug returns.
    sysex_rx_completion_type = sx_type_debug;
}
