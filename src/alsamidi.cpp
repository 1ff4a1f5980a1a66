/*
 * Gives the MIDI service alsa-lib access to the raw MIDI devices behind sequencer ports, and
 * routes alsa-lib's error messages to the log. rawMidiAddressFor goes from a port identifier to
 * its sequencer client, from the client to its card, and then to that card's subdevices for one
 * direction, which rawMidiAddress chooses from. openRawMidi opens such an address without blocking
 * and wraps the handle in AlsaRawMidiStream. That stream owns the handle, and its wait and
 * heldForOutput calls report on it. Each step that fails gives an empty address, or null with a
 * reason.
 */
#include "alsamidi.h"

#include "rawmidistream.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QSet>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdarg>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One direction of an open raw MIDI subdevice, non-blocking.
class AlsaRawMidiStream final : public RawMidiStream
{
public:
    // The buffer size is read once, here; if the query fails it is 0, and heldForOutput then
    // always reports 0.
    explicit AlsaRawMidiStream(snd_rawmidi_t *handle)
        : handle(handle)
        , bufferSize(bufferSizeOf(handle))
    {
    }
    // Closing an output waits (up to 10 s) for the device to send what its buffer still holds:
    // its port drops that first when it must not wait.
    ~AlsaRawMidiStream() override
    {
        snd_rawmidi_close(handle);
    }

    long write(const unsigned char *data, std::size_t size) override
    {
        // The handle was opened non-blocking: the result is the count written or read, or a
        // negative alsa-lib error code.
        return snd_rawmidi_write(handle, data, size);
    }
    long read(unsigned char *data, std::size_t size) override
    {
        return snd_rawmidi_read(handle, data, size);
    }
    bool wait(int timeoutMs) override;
    long heldForOutput() override;
    void discardOutput() override
    {
        snd_rawmidi_drop(handle);
    }

private:
    static long bufferSizeOf(snd_rawmidi_t *handle);

    snd_rawmidi_t *const handle;
    // The device's buffer: what it holds is this less the room its status reports.
    const long bufferSize;
};

// The parameter block is allocated on the stack by the alloca macro and freed on return.
long AlsaRawMidiStream::bufferSizeOf(snd_rawmidi_t *handle)
{
    snd_rawmidi_params_t *params = nullptr;
    snd_rawmidi_params_alloca(&params);
    if (snd_rawmidi_params_current(handle, params) < 0) {
        return 0;
    }
    return static_cast<long>(snd_rawmidi_params_get_buffer_size(params));
}

// Returns the count of bytes still held, or a negative error from the status query, so callers
// tell the two apart by sign.
long AlsaRawMidiStream::heldForOutput()
{
    snd_rawmidi_status_t *status = nullptr;
    snd_rawmidi_status_alloca(&status);
    const int result = snd_rawmidi_status(handle, status);
    if (result < 0) {
        return result;
    }
    // With a buffer of 4096 and 4000 bytes of room, 96 bytes are held; the clamp keeps the result
    // at 0 when room exceeds bufferSize.
    return std::max(0L, bufferSize - static_cast<long>(snd_rawmidi_status_get_avail(status)));
}

// Returns true only once alsa-lib turns the poll results into stream events; a timeout or a poll
// error gives false.
bool AlsaRawMidiStream::wait(int timeoutMs)
{
    std::vector<pollfd> descriptors(static_cast<std::size_t>(snd_rawmidi_poll_descriptors_count(handle)));
    const auto count = static_cast<unsigned int>(descriptors.size());
    snd_rawmidi_poll_descriptors(handle, descriptors.data(), count);
    // A negative timeout makes a deadline that never expires; remainingTime() then gives -1, which
    // poll takes as no limit.
    const QDeadlineTimer deadline(timeoutMs);
    while (poll(descriptors.data(), count, static_cast<int>(deadline.remainingTime())) > 0) {
        unsigned short events = 0;
        snd_rawmidi_poll_descriptors_revents(handle, descriptors.data(), count, &events);
        if (events != 0) {
            return true;
        }
        // A descriptor can be ready while the stream is not (ALSA's own count of room decides):
        // look again shortly instead of spinning.
        if (deadline.hasExpired()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Formats each message as "file:line:(function) text", with alsa-lib's error text added when error
// is not zero.
void libraryErrorHandler(const char *file, int line, const char *function, int error, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    QString text = QString::asprintf("%s:%d:(%s) ", file, line, function) + QString::vasprintf(format, arguments);
    va_end(arguments);
    if (error != 0) {
        text += QStringLiteral(": ") + QString::fromLocal8Bit(snd_strerror(error));
    }
    // The function name goes separately so that logLibraryError can tell a failed sequencer open
    // apart.
    AlsaMidi::logLibraryError(QString::fromLatin1(function), text);
}

// Gives the card of a sequencer client, or -1 when no sequencer opens or the client's info cannot
// be read.
int cardOfSequencerClient(int client)
{
    snd_seq_t *sequencer = nullptr;
    // A short-lived non-blocking connection, used only for this query and closed before returning.
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0) {
        return -1;
    }
    snd_seq_client_info_t *info = nullptr;
    snd_seq_client_info_alloca(&info);
    const int card = snd_seq_get_any_client_info(sequencer, client, info) < 0 ? -1 : snd_seq_client_info_get_card(info);
    snd_seq_close(sequencer);
    return card;
}

snd_rawmidi_stream_t streamOf(RawMidiDirection direction)
{
    return direction == RawMidiDirection::Input ? SND_RAWMIDI_STREAM_INPUT : SND_RAWMIDI_STREAM_OUTPUT;
}

// Lists a card's subdevices of one direction through its control interface, "hw:N". An empty list
// means the control did not open or no subdevice was found.
QList<RawMidiSubdevice> subdevicesOfCard(int card, RawMidiDirection direction)
{
    QList<RawMidiSubdevice> subdevices;
    snd_ctl_t *control = nullptr;
    if (snd_ctl_open(&control, qPrintable(QStringLiteral("hw:%1").arg(card)), 0) < 0) {
        return subdevices;
    }
    snd_rawmidi_info_t *info = nullptr;
    snd_rawmidi_info_alloca(&info);
    int device = -1;
    // Starting from -1, each call gives the next device number and sets -1 once none remain, which
    // ends the loop.
    while (snd_ctl_rawmidi_next_device(control, &device) == 0 && device >= 0) {
        snd_rawmidi_info_set_device(info, static_cast<unsigned int>(device));
        snd_rawmidi_info_set_stream(info, streamOf(direction));
        snd_rawmidi_info_set_subdevice(info, 0);
        if (snd_ctl_rawmidi_info(control, info) < 0) {
            continue; // the device has no subdevice of this direction
        }
        const unsigned int count = snd_rawmidi_info_get_subdevices_count(info);
        // A subdevice whose info query fails is left out, so the listed subdevice numbers can have
        // gaps.
        for (unsigned int subdevice = 0; subdevice < count; ++subdevice) {
            snd_rawmidi_info_set_subdevice(info, subdevice);
            if (snd_ctl_rawmidi_info(control, info) == 0) {
                subdevices.append({device, static_cast<int>(subdevice),
                    QString::fromUtf8(snd_rawmidi_info_get_subdevice_name(info))});
            }
        }
    }
    snd_ctl_close(control);
    return subdevices;
}

} // namespace

void AlsaMidi::routeLibraryErrorsToLog()
{
    // call_once installs the handler a single time, however often and from whichever threads this
    // is called.
    static std::once_flag routed;
    std::call_once(routed, [] { snd_lib_error_set_handler(libraryErrorHandler); });
}

void AlsaMidi::logLibraryError(const QString &function, const QString &text)
{
    // The mutex guards the set against concurrent callers; the set only grows, one entry per
    // distinct text.
    static std::mutex lock;
    static QSet<QString> logged;
    const std::lock_guard<std::mutex> guard(lock);
    if (logged.contains(text)) {
        return;
    }
    logged.insert(text);
    if (function == QLatin1String("snd_seq_hw_open")) {
        qDebug() << "no ALSA sequencer, so no MIDI port is listed:" << qPrintable(text);
    } else {
        qDebug() << "ALSA:" << qPrintable(text);
    }
}

QString AlsaMidi::rawMidiAddressFor(const QString &identifier, const QString &portName, RawMidiDirection direction)
{
    // Each missing step gives an empty address rather than a guess.
    const std::optional<SequencerPort> port = sequencerPortFromIdentifier(identifier);
    if (!port) {
        return QString();
    }
    const int card = cardOfSequencerClient(port->client);
    if (card < 0) {
        return QString();
    }
    return rawMidiAddress(card, port->port, portName, subdevicesOfCard(card, direction));
}

std::unique_ptr<RawMidiStream> AlsaMidi::openRawMidi(
    const QString &address, RawMidiDirection direction, QString *failure)
{
    snd_rawmidi_t *handle = nullptr;
    const QByteArray name = address.toUtf8();
    // Only the handle slot of the chosen direction is passed; the other is null, so only that one
    // stream is opened.
    const int result = direction == RawMidiDirection::Input
        ? snd_rawmidi_open(&handle, nullptr, name.constData(), SND_RAWMIDI_NONBLOCK)
        : snd_rawmidi_open(nullptr, &handle, name.constData(), SND_RAWMIDI_NONBLOCK);
    if (result < 0) {
        *failure = QString::fromLocal8Bit(snd_strerror(result));
        return nullptr;
    }
    return std::make_unique<AlsaRawMidiStream>(handle);
}
