/*
 * Checks the bookkeeping of who is using the connection. Requests are granted at once and recorded
 * per holder, and releasing the last holder raises disconnectRequested until someone asks again.
 * The tick is separate from this: it only moves the record out of its initial state.
 */
#include "comm/connection_manager.h"

#include <gtest/gtest.h>

namespace comm {
namespace {

TEST(ConnectionManager, EveryRequestIsAvailableAtOnceAndHeldUntilReleased) {
    ConnectionManager manager;
    EXPECT_EQ(manager.RequestConnection(kHolderHostLink, false), kConnectionAvailable);
    EXPECT_EQ(manager.RequestConnection(kHolderHostLink, true), kConnectionAvailable);
    EXPECT_EQ(manager.RequestConnection(kHolderEmail, false), kConnectionAvailable);
    EXPECT_TRUE(manager.Holds(kHolderHostLink));
    EXPECT_TRUE(manager.Holds(kHolderEmail));

    manager.ReleaseConnection(kHolderHostLink);
    EXPECT_FALSE(manager.Holds(kHolderHostLink)) << "a holder asking twice is freed by one release";
    EXPECT_FALSE(manager.Record().disconnectRequested) << "e-mail still holds the connection";
    manager.ReleaseConnection(kHolderEmail);
    EXPECT_FALSE(manager.AnyHolder());
    EXPECT_TRUE(manager.Record().disconnectRequested) << "the last holder gone";

    EXPECT_EQ(manager.RequestConnection(kHolderFtp, false), kConnectionAvailable);
    EXPECT_FALSE(manager.Record().disconnectRequested) << "wanted again";
}

TEST(ConnectionManager, ReleasingAHolderThatHoldsNothingChangesNothing) {
    ConnectionManager manager;
    // With no holder at all the set is empty before and after, and that alone must not count as
    // the last holder leaving.
    manager.ReleaseConnection(kHolderFtp);
    EXPECT_FALSE(manager.Record().disconnectRequested);
    manager.RequestConnection(kHolderEmail, false);
    // Releasing one holder must not free another, so e-mail keeps the connection.
    manager.ReleaseConnection(kHolderFtp);
    EXPECT_TRUE(manager.Holds(kHolderEmail));
    EXPECT_FALSE(manager.Record().disconnectRequested);
}

// State goes from 0 to 1 once, and a tick by itself asks for no connection.
TEST(ConnectionManager, TheFirstTickPreparesTheRecordAndLaterTicksLeaveIt) {
    ConnectionManager manager;
    EXPECT_EQ(manager.Record().state, 0);
    manager.ConnectionTick();
    EXPECT_EQ(manager.Record().state, 1);
    manager.ConnectionTick();
    EXPECT_EQ(manager.Record().state, 1);
    EXPECT_FALSE(manager.Record().connectionRequested);
}

}  // namespace
}  // namespace comm
