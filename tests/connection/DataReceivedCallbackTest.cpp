#include <gtest/gtest.h>

#include <string>

#include "connection/DataReceivedCallback.h"

namespace {

TEST(DataReceivedCallbackTest, InvokesAttachedHandlersInOrder) {
  DataReceivedCallback callback;
  EXPECT_FALSE(callback);
  callback.Invoke();  // nothing attached: nothing happens

  std::string calls;
  const auto a = callback.Add([&] { calls += 'a'; });
  callback.Add([&] { calls += 'b'; });
  EXPECT_TRUE(callback);
  callback.Invoke();
  EXPECT_EQ(calls, "ab");

  callback.Remove(a);
  callback.Remove(a);  // already gone
  callback.Invoke();
  EXPECT_EQ(calls, "abb");

  callback.Clear();
  EXPECT_FALSE(callback);
}

TEST(DataReceivedCallbackTest, HandlersChangingTheListDoNotDisturbTheRunningCall) {
  DataReceivedCallback callback;
  std::string calls;
  DataReceivedCallback::Token second = 0;
  callback.Add([&] {
    calls += 'a';
    callback.Remove(second);
    callback.Add([&] { calls += 'c'; });
  });
  second = callback.Add([&] { calls += 'b'; });

  callback.Invoke();
  EXPECT_EQ(calls, "ab");  // the list as it was when the call started

  calls.clear();
  callback.Invoke();
  EXPECT_EQ(calls, "ac");

  // A handler that clears the list (as a reconnect does) still finishes the call safely.
  DataReceivedCallback clearing;
  int runs = 0;
  clearing.Add([&] {
    ++runs;
    clearing.Clear();
  });
  clearing.Add([&] { ++runs; });
  clearing.Invoke();
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(clearing);
}

}  // namespace
