// "outqueue.ads" as the start-up load reads it: the output queue and the message history; then every
// message the senders would find, type by type, and every history record, whose texts must end within their
// fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/store/queue_file_image.h"
#include "fuzz/fuzz_store.h"

namespace {

template <std::size_t N>
void MustEnd(const char (&text)[N]) {
    if (::strnlen(text, N) == N) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::FuzzStore store(fuzzing::FuzzStore::Options(false));
    store.Put(core::kQueueFileName, data, size);
    store.Files().LoadQueueFile();

    const core::OutputQueue& queue = store.Get().GetOutputQueue();
    for (int type = 2; type <= 25; ++type) {
        (void)queue.CountMessages(type);
        std::optional<core::QueuedMessage> found = queue.FindNextQueuedMessage(type, nullptr);
        for (int steps = 0; found && steps <= core::kOutputQueueSize; ++steps) {
            MustEnd(found->message.fileToSend);
            found = queue.FindQueuedMessageAfter(type, *found);
        }
    }
    for (int i = 0; i < core::kMessageStatusSize; ++i) {
        const core::MessageStatusRecord record = queue.GetMessageStatus(i);
        MustEnd(record.fileToSend);
        MustEnd(record.destination);
    }
    return 0;
}
