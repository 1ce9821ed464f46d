#pragma once

#include <memory>
#include <string>

#include "core/records/decoded_tag_record.h"
#include "core/records/output_message.h"
#include "tags/tag_decoder.h"
#include "tags/tag_format.h"
#include "tests/support/store_fixture.h"
#include "tests/tags/tag_test_support.h"

namespace commtest {

// A whole store over a temp folder (fake clock, scripted shell) with the generic edition's tag formats,
// for the senders and forwarders. Large: always made with std::make_unique.
struct CommFixture : testsupport::StoreFixture {
    CommFixture() { formats.BuildTagFormats(1); }

    // The reference railcar (UP 12345, 600 dm long, split over two fields), decoded.
    core::DecodedTagRecord Railcar() {
        core::DecodedTagRecord record{};
        (void)decoder.DecodeTagData(tagtest::ReferenceRailcar().Bytes().data(), record, tags::kEncodingSixBitBytes, 20);
        return record;
    }

    // Queues a tag message as the forwarders do: its file (when text is given) and its entry, made a second
    // ago so that the senders find it at once.
    int QueueTagMessage(int type, int number, const std::string& fileName, const std::string* text) {
        if (text) Write(fileName, *text);
        core::OutputMessage message = core::EmptyOutputMessage();
        message.messageType = type;
        message.creationTime = platform::LocalStamp32(clock) - 1;
        core::SetText(message.sourceFileName, fileName.c_str());
        message.trackIndex = number;
        return store->GetOutputQueue().AddOutMessage(message).value_or(-1);  // -1: the queue is full
    }

    tags::TagFormatTable formats{diag};
    tags::TagDecoder decoder{formats, diag};
};

}  // namespace commtest
