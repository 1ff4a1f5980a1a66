#ifndef DEVICERECORDS_H
#define DEVICERECORDS_H

// The fixed-layout records the device firmware reads, as byte offsets, and the conversions
// of values into the device's numbers. Multi-byte fields are big-endian.

#include <cstdint>

// One preset: 191 bytes, records back to back in the preset image.
namespace SCENE {
constexpr int size = 191;
constexpr int index = 0;
constexpr int AftTch = 1;
constexpr int Bend = 12;
constexpr int CC1 = 23;
constexpr int CC2 = 34;
constexpr int Pan = 45;
constexpr int PlyAftTch = 56;
constexpr int Velocity = 67;
constexpr int Volume = 78;
constexpr int XFade = 89;
constexpr int Display_Slot_1 = 100;
constexpr int CtlNum1 = 104;
constexpr int CtlNum2 = 105;
constexpr int Note_Mode = 106;
constexpr int Foot_Mode = 107;
constexpr int Voice_Settings_A = 108;
constexpr int Voice_Settings_B = 117;
constexpr int Key_1 = 126;
constexpr int notesPerKey = 5;
constexpr int keyCount = 13;
} // namespace SCENE

// One modulation line slot inside a SCENE: 11 bytes.
namespace MODLINE {
constexpr int size = 11;
constexpr int Gain = 0;
constexpr int Max = 4;
constexpr int Min = 5;
constexpr int Offset = 6;
constexpr int Smooth = 7;
constexpr int Source_A = 8;
constexpr int Source_B = 9;
constexpr int Table = 10;
} // namespace MODLINE

// One MIDI voice inside a SCENE: 9 bytes.
namespace VOICE_SETTINGS {
constexpr int size = 9;
constexpr int Bend_Range = 0;
constexpr int Bank = 4;
constexpr int Channel = 5;
constexpr int Enable_Program_Change = 6;
constexpr int Program_Change = 7;
constexpr int Transpose = 8;
} // namespace VOICE_SETTINGS

// The global settings: 15 bytes.
namespace STANDALONE_SETTINGS {
constexpr int size = 15;
constexpr int Global_Sensitivity = 0;
constexpr int Select_Sensitivity = 4;
constexpr int Off_Threshold = 5;
constexpr int On_Threshold = 6;
constexpr int flags = 14;
} // namespace STANDALONE_SETTINGS

// Clears a settings image and puts the constants of bytes 11 to 13 (5, 3, 1) that the device
// expects there.
void clearSettingsImage(unsigned char *settings);

// Signed 16.16 fixed point: value times 65536, truncated toward zero. Out of the signed 32-bit
// range it saturates; NaN gives 0.
int32_t fixedPoint(double value);
// fixedPoint written most significant byte first at field.
void putFixed(unsigned char *field, double value);
// fixedPoint laid out as the big-endian wire field in the integer's memory.
int32_t fixedPointWireOrder(double value);
// Truncated toward zero to a signed 32-bit integer, saturating outside its range; NaN gives 0.
int32_t truncatedInt(double value);
// The low eight bits of an integer, negative numbers in two's complement.
unsigned char lowEightBits(int64_t value);

#endif // DEVICERECORDS_H
