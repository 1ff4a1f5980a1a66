#ifndef SYSEXRECEIVER_H
#define SYSEXRECEIVER_H

// The receive core: a state machine fed one byte of the incoming MIDI stream at a time,
// which unpacks the packet format of the encoder and hands each block to a handler chosen
// by the packet type. It accepts messages whose six bytes after F0 are 00 1B 48 7A 01 00.
// Its state is global: feed it from one thread.

#include <cstdint>

constexpr int sysex_data_size = 200;
constexpr int fw_status_version_size = 20;
constexpr int sysex_handler_count = 13;

enum : uint8_t {
    core_sx_idle = 0,
    core_sx_header = 1,
    core_sx_packet_search = 2,
    core_sx_preamble = 3,
    core_sx_data = 4,
};

struct SYSEX_HANDLER {
    unsigned char *buffer;
    int size;
    int (*open)();
    void (*datum)(unsigned char);
    void (*close)(int ok);
};

struct TAIL {
    unsigned char bytes[4];
};

struct SX_DECODE {
    uint8_t put;
    uint8_t get;
    unsigned char group[8];
};

struct PACKET_PREAMBLE {
    uint16_t type;
    uint16_t length; // counts down the bytes left in the current block
    uint16_t crc;
};

struct PACKET_DATA_INFO {
    uint8_t index;
    unsigned char *ptr;
    const SYSEX_HANDLER *handler;
    TAIL tail;
};

struct FW_STATUS {
    int build;
    int status;
    char version[fw_status_version_size];
};

extern uint8_t core_sx_state;
extern int core_sx_count;
extern unsigned char core_sx[7];
extern SX_DECODE core_sx_decode;
extern PACKET_PREAMBLE packet_preamble;
extern PACKET_DATA_INFO packet_data_info;
// One cell beyond the handlers' 200 stays 0, so the collected text always ends inside it.
extern unsigned char sysex_data[sysex_data_size + 1];
extern FW_STATUS fw_status;
extern int sysex_rx_completion_type;
extern const SYSEX_HANDLER sysex_handlers[sysex_handler_count];

void sx_init();
void sx_process(int byte);

void core_sx_init();
void core_sx_set_packet_search();
void core_sx_set_ignore();
void core_sx_packet_init();
void crc_init();
void sx_decode_init();
void midi_sx_decode_put(unsigned char b);
bool midi_sx_decode_get(unsigned char *b);
void packet_data_handler(const SYSEX_HANDLER *handler);
void packet_data_init(const TAIL *tail);
void packet_data_process();

// 0 while nothing was received; otherwise writes the status (version: up to 19 characters and
// a terminating 0, so version must hold 20) and returns the completion type, 5 or 12.
int fw_status_get(int *build, int *status, char *version);
unsigned char *get_sysex_debug();
void sysex_completion_flag_clear();

int null_open();
void null_datum(unsigned char);
void null_close(int);
void fw_header_close(int ok);
void debug_msg_close(int ok);

#endif // SYSEXRECEIVER_H
