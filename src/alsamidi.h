#ifndef ALSAMIDI_H
#define ALSAMIDI_H

#include "rawmidiaddress.h"

#include <QString>

#include <memory>

class RawMidiStream;

// The few calls into alsa-lib that the MIDI service makes itself, beside JUCE's: finding and
// opening the raw MIDI device behind a listed port, and alsa-lib's error messages. Kept thin:
// the logic lives in the callers, where tests reach it.
namespace AlsaMidi {

// Routes alsa-lib's error messages, which it would print to standard error, through the log.
void routeLibraryErrorsToLog();
// One alsa-lib error message for the log: each distinct one is logged once, so a failure that
// repeats at every port poll does not flood the log. A sequencer that cannot be opened is
// reported as "no ALSA sequencer".
void logLibraryError(const QString &function, const QString &text);

// The raw MIDI subdevice ("hw:CARD,DEVICE,SUBDEVICE") behind the sequencer port that JUCE's
// device identifier names, or an empty text when there is none (a software port).
QString rawMidiAddressFor(const QString &identifier, const QString &portName, RawMidiDirection direction);
// Opens that subdevice without waiting for it; null when it does not open (busy: another
// program holds it), with alsa-lib's reason in failure.
std::unique_ptr<RawMidiStream> openRawMidi(const QString &address, RawMidiDirection direction, QString *failure);

} // namespace AlsaMidi

#endif // ALSAMIDI_H
