/*
 * Gives the shared receive queue the messages that name this queue's own functions.
 */
#include "tags/raw_read_queue.h"

namespace tags {

RawReadQueue::RawReadQueue(core::Diagnostics& diagnostics)
    : queue_(diagnostics, {"Message index error - GetMessageQueRFComm", "Message index error - RemoveMessageRFComm",
                           "Removing unused record - RemoveMessageRFComm"}) {}

}  // namespace tags
