// The SDL side's system part on Linux: what it does to the process's signals while the card runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "runtime/platform/system.h"

namespace {

volatile std::sig_atomic_t pipe_signals = 0;
extern "C" void count_pipe_signal(int) { pipe_signals = pipe_signals + 1; }

// A write into a pipe whose reading end is closed, as the X server's socket is once the server has
// gone: the errno it left, or 0 when it succeeded.
int write_to_closed_pipe() {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  close(ends[0]);
  const char byte = 0;
  const int error = write(ends[1], &byte, 1) < 0 ? errno : 0;
  close(ends[1]);
  return error;
}

// A connection whose other end has gone does not end the card: the write fails, and the program
// learns of it there. The program's own handling of the signal is back once the card stops.
TEST(SystemSignals, WriteToGoneConnectionFailsInsteadOfEndingTheCard) {
  struct sigaction own {};
  own.sa_handler = count_pipe_signal;
  sigemptyset(&own.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGPIPE, &own, &before), 0);

  platform::system::start();
  pipe_signals = 0;
  EXPECT_EQ(write_to_closed_pipe(), EPIPE);
  EXPECT_EQ(pipe_signals, 0);
  EXPECT_FALSE(platform::system::terminate_requested());
  platform::system::stop();

  EXPECT_EQ(write_to_closed_pipe(), EPIPE);
  EXPECT_EQ(pipe_signals, 1);
  sigaction(SIGPIPE, &before, nullptr);
}

}  // namespace
