#include "platform/status.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace platform {
namespace {

TEST(StatusTest, OkHasNoKindAndNoMessage) {
    const Status ok = Status::Ok();
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.code(), Status::Code::kOk);
    EXPECT_TRUE(ok.message().empty());
    EXPECT_EQ(ok.ToString(), "OK");
    EXPECT_TRUE(Status().ok()) << "a default status is ok";
    EXPECT_EQ(sizeof(Status), sizeof(void*)) << "an ok status is one null pointer";
}

TEST(StatusTest, EachFailureKeepsItsKindAndMessage) {
    struct Case {
        Status status;
        Status::Code code;
        std::function<bool(const Status&)> is;
        const char* text;
    };
    const Case cases[] = {
        {Status::NotFound("no \"a.txt\""), Status::Code::kNotFound, &Status::IsNotFound, "Not found: no \"a.txt\""},
        {Status::InvalidArgument("bad"), Status::Code::kInvalidArgument, &Status::IsInvalidArgument,
         "Invalid argument: bad"},
        {Status::IoError("cannot write"), Status::Code::kIoError, &Status::IsIoError, "IO error: cannot write"},
        {Status::Refused("queue full"), Status::Code::kRefused, &Status::IsRefused, "Refused: queue full"},
        {Status::Corruption("short record"), Status::Code::kCorruption, &Status::IsCorruption,
         "Corruption: short record"},
    };
    const std::function<bool(const Status&)> all[] = {&Status::IsNotFound, &Status::IsInvalidArgument,
                                                      &Status::IsIoError, &Status::IsRefused, &Status::IsCorruption};
    for (const Case& c : cases) {
        EXPECT_FALSE(c.status.ok()) << c.text;
        EXPECT_EQ(c.status.code(), c.code) << c.text;
        EXPECT_EQ(c.status.ToString(), c.text);
        int matching = 0;
        for (const auto& is : all) matching += is(c.status) ? 1 : 0;
        EXPECT_TRUE(c.is(c.status)) << c.text;
        EXPECT_EQ(matching, 1) << c.text << ": exactly one kind";
    }
    EXPECT_EQ(Status::IoError("").ToString(), "IO error: ") << "a failure without a message is still a failure";
    EXPECT_FALSE(Status::IoError("").ok());
}

TEST(StatusTest, CopiesAndMovesCarryTheFailure) {
    Status original = Status::Refused("setup missing");
    Status copy = original;
    EXPECT_EQ(copy.ToString(), "Refused: setup missing");
    original = Status::Ok();
    EXPECT_TRUE(original.ok());
    EXPECT_EQ(copy.message(), "setup missing") << "a copy owns its own message";

    Status assigned;
    assigned = copy;
    EXPECT_TRUE(assigned.IsRefused());
    const Status& same = assigned;
    assigned = same;  // self-assignment keeps the failure
    EXPECT_EQ(assigned.message(), "setup missing");

    Status moved = std::move(copy);
    EXPECT_TRUE(moved.IsRefused());
    EXPECT_EQ(moved.message(), "setup missing");
    Status target = Status::NotFound("x");
    target = std::move(moved);
    EXPECT_TRUE(target.IsRefused());
}

}  // namespace
}  // namespace platform
