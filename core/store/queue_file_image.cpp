/*
 * Turns the output queue and its status table into one fixed-size byte image and back. Both
 * directions find a status record's place through RingPlace, so they must agree on statusAdded,
 * which travels in the header. In memory the status table runs from the newest record to the
 * oldest; in the image a record stays at its place until the ring comes round to it. Reading
 * copies each entry and record out and checks it before it reaches the state.
 */
#include "core/store/queue_file_image.h"

#include <algorithm>
#include <cstring>

namespace core {

namespace {

// With statusAdded 5, index 0 gives 404 % 200 = place 4, index 4 gives place 0, and index 5, never
// added, gives place 199. Adding twice the table size keeps the unsigned subtraction from going
// below zero when few records were added.
std::size_t RingPlace(std::uint64_t statusAdded, int index) {
    // The record at index i (0 the newest) was added as number statusAdded - 1 - i; the places of the
    // records never added follow on round the ring, so the 200 indexes take the 200 places.
    return static_cast<std::size_t>((statusAdded + 2 * kMessageStatusSize - 1 - static_cast<std::uint64_t>(index)) %
                                    kMessageStatusSize);
}

// A field with no terminator in its N bytes loses its last character to one. True when the text
// was cut, so that the caller can count it.
template <std::size_t N>
bool EndText(char (&field)[N]) {
    if (::strnlen(field, N) < N) return false;
    field[N - 1] = '\0';
    return true;
}

bool EndTexts(OutputMessage& m) {
    // Each field is ended before the results are joined: calling EndText inside the || would stop
    // at the first cut text and leave the later ones without an end.
    const bool a = EndText(m.fileToSend);
    const bool b = EndText(m.sourceFileName);
    const bool c = EndText(m.bodyFile);
    return a || b || c;
}

bool EndTexts(MessageStatusRecord& r) {
    const bool a = EndText(r.fileToSend);
    const bool b = EndText(r.sourceFileName);
    const bool c = EndText(r.destination);
    return a || b || c;
}

}  // namespace

// The old contents of bytes are replaced by zeros first, so the header's reserved bytes and a
// reused buffer leave nothing stale in the image.
void BuildQueueFileImage(const OutputQueueState& state, std::string& bytes) {
    bytes.assign(kQueueFileSize, '\0');
    QueueFileHeader header{};
    header.version = kQueueFileVersion;
    header.count = static_cast<std::int32_t>(
        std::count_if(state.entries.begin(), state.entries.end(), [](const auto& e) { return e.inUse == 1; }));
    header.nextTicket = state.nextTicket;
    header.statusAdded = state.statusAdded;
    std::memcpy(bytes.data(), &header, sizeof header);
    for (int i = 0; i < kOutputQueueSize; ++i) {
        const auto at = static_cast<std::size_t>(i);
        QueueFileEntry entry;
        std::memset(static_cast<void*>(&entry), 0, sizeof entry);
        // A free entry gets ticket 0 whatever state.tickets still holds, while its message is
        // copied as it stands.
        entry.ticket = state.entries[at].inUse == 1 ? state.tickets[at] : 0;
        entry.message = state.entries[at];
        std::memcpy(bytes.data() + kQueueEntriesAt + at * sizeof entry, &entry, sizeof entry);
    }
    for (int i = 0; i < kMessageStatusSize; ++i) {
        std::memcpy(bytes.data() + kQueueStatusAt + RingPlace(state.statusAdded, i) * sizeof(MessageStatusRecord),
                    &state.status[static_cast<std::size_t>(i)], sizeof(MessageStatusRecord));
    }
}

// On a short header or a version other than 1, state is left untouched and report.read is not set
// here; hasVersion tells a refused version from a file too short to have one.
QueueReadReport ReadQueueFileImage(std::string_view bytes, OutputQueueState& state) {
    QueueReadReport report;
    const std::string name(kQueueFileName);
    if (bytes.size() < sizeof(QueueFileHeader)) {
        report.logLines.push_back(name + ": the file is too short to hold its header (" + std::to_string(bytes.size()) +
                                  " bytes); nothing read");
        return report;
    }
    QueueFileHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    report.hasVersion = true;
    report.version = header.version;
    if (header.version > kQueueFileVersion) {
        report.logLines.push_back("Trying to read newer version of " + name);
        return report;
    }
    if (header.version != kQueueFileVersion) {
        report.logLines.push_back(name + ": the version " + std::to_string(header.version) +
                                  " is not valid; nothing read");
        return report;
    }
    report.read = true;
    if (bytes.size() < kQueueFileSize) {
        report.truncated = true;
        report.logLines.push_back(name + ": the file ends early (" + std::to_string(bytes.size()) +
                                  " bytes); only its whole entries and records are read");
    }
    // Bytes past the layout are ignored and only counted, without a log line.
    report.extraBytes = bytes.size() > kQueueFileSize ? bytes.size() - kQueueFileSize : 0;
    state.nextTicket = header.nextTicket;
    // Must be set before the status loop below, which passes it to RingPlace to find the records.
    state.statusAdded = header.statusAdded;

    int badFlags = 0;
    int badTypes = 0;
    int badTexts = 0;
    for (int i = 0; i < kOutputQueueSize; ++i) {
        const std::size_t at = kQueueEntriesAt + static_cast<std::size_t>(i) * sizeof(QueueFileEntry);
        // Entries lie in ascending order, so the first that does not fit ends the loop: a file of
        // 1000 bytes gives entries 0 and 1, as entry 2 would end at 1112.
        if (at + sizeof(QueueFileEntry) > bytes.size()) break;
        QueueFileEntry entry;
        std::memcpy(static_cast<void*>(&entry), bytes.data() + at, sizeof entry);
        OutputMessage& m = entry.message;
        // A skipped entry leaves its slot empty and the others keep their indexes, so the queue
        // may have gaps. Flag 0 is an ordinary free entry and is not counted as bad.
        if (m.inUse != 1) {
            badFlags += m.inUse != 0 ? 1 : 0;
            continue;
        }
        if (m.messageType < kMessageTypeMin || m.messageType > kMessageTypeMax) {
            ++badTypes;
            continue;
        }
        badTexts += EndTexts(m) ? 1 : 0;
        state.entries[static_cast<std::size_t>(i)] = m;
        state.tickets[static_cast<std::size_t>(i)] = entry.ticket;
        ++report.entries;
    }
    for (int i = 0; i < kMessageStatusSize; ++i) {
        const std::size_t at = kQueueStatusAt + RingPlace(state.statusAdded, i) * sizeof(MessageStatusRecord);
        // Here the loop goes on, because ring places do not ascend with the index: with
        // statusAdded 5 and a file of 73000 bytes, index 0 (place 4) is cut off but index 2 (place
        // 2) is whole.
        if (at + sizeof(MessageStatusRecord) > bytes.size()) continue;
        MessageStatusRecord record;
        std::memcpy(static_cast<void*>(&record), bytes.data() + at, sizeof record);
        if (record.inUse != 0 && record.inUse != 1) {
            ++badFlags;
            continue;
        }
        badTexts += EndTexts(record) ? 1 : 0;
        state.status[static_cast<std::size_t>(i)] = record;
    }
    if (badFlags > 0) {
        report.logLines.push_back(name + ": " + std::to_string(badFlags) +
                                  " entries or records with an in-use flag other than 0 or 1 taken as free");
    }
    if (badTypes > 0) {
        report.logLines.push_back(name + ": " + std::to_string(badTypes) +
                                  " queued messages of a type outside 2-25 dropped");
    }
    if (badTexts > 0) {
        report.logLines.push_back(name + ": " + std::to_string(badTexts) + " texts without their end cut");
    }
    return report;
}

}  // namespace core
