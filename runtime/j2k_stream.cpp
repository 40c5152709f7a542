// The read callback returns (OPJ_SIZE_T)-1 at the end, which is how OpenJPEG learns of it; skips
// and seeks are held inside the data.
#include "runtime/j2k_stream.h"

#include <algorithm>
#include <cstring>

namespace {

// Connects OpenJPEG's stream callbacks to memory the caller owns. Each stream carries a pointer to
// a J2kMemoryIn or J2kMemoryOut as its user data, and the callbacks share that struct's position
// as the one cursor. Reads copy from a fixed span and may come up short near its end, while the
// output side grows its vector as the cursor advances.
OPJ_SIZE_T in_read(void* dst, OPJ_SIZE_T n, void* user) {
  auto* m = static_cast<J2kMemoryIn*>(user);
  if (m->position >= m->bytes.size()) return static_cast<OPJ_SIZE_T>(-1);
  const std::size_t take = std::min<std::size_t>(n, m->bytes.size() - m->position);
  std::memcpy(dst, m->bytes.data() + m->position, take);
  m->position += take;
  return take;
}

// Returns the distance really moved: at position 8 of 10 bytes, a skip of 5 moves 2 and one of -20
// moves -8.
OPJ_OFF_T in_skip(OPJ_OFF_T n, void* user) {
  auto* m = static_cast<J2kMemoryIn*>(user);
  const auto at = static_cast<OPJ_OFF_T>(m->position), size = static_cast<OPJ_OFF_T>(m->bytes.size());
  n = std::clamp(n, -at, size - at);
  m->position = static_cast<std::size_t>(at + n);
  return n;
}

// An offset equal to the size is accepted; the next read then reports the end.
OPJ_BOOL in_seek(OPJ_OFF_T offset, void* user) {
  auto* m = static_cast<J2kMemoryIn*>(user);
  if (offset < 0 || static_cast<std::size_t>(offset) > m->bytes.size()) return OPJ_FALSE;
  m->position = static_cast<std::size_t>(offset);
  return OPJ_TRUE;
}

OPJ_SIZE_T out_write(void* src, OPJ_SIZE_T n, void* user) {
  auto* m = static_cast<J2kMemoryOut*>(user);
  // Grows only past the end, so writing after a backward seek overwrites in place and keeps the
  // later bytes.
  if (m->position + n > m->bytes.size()) m->bytes.resize(m->position + n);
  std::memcpy(m->bytes.data() + m->position, src, n);
  m->position += n;
  return n;
}

OPJ_OFF_T out_skip(OPJ_OFF_T n, void* user) {
  auto* m = static_cast<J2kMemoryOut*>(user);
  const auto target = static_cast<OPJ_OFF_T>(m->position) + n;
  if (target < 0) return -1;
  m->position = static_cast<std::size_t>(target);
  // A forward skip fills the gap with zero bytes.
  if (m->position > m->bytes.size()) m->bytes.resize(m->position);
  return n;
}

OPJ_BOOL out_seek(OPJ_OFF_T offset, void* user) {
  auto* m = static_cast<J2kMemoryOut*>(user);
  if (offset < 0) return OPJ_FALSE;
  m->position = static_cast<std::size_t>(offset);
  if (m->position > m->bytes.size()) m->bytes.resize(m->position);
  return OPJ_TRUE;
}

}  // namespace

J2kStream j2k_stream_reader(J2kMemoryIn& in) {
  J2kStream s(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
  if (!s) return s;
  // The null free function leaves `in` with the caller when the stream is destroyed.
  opj_stream_set_user_data(s.get(), &in, nullptr);
  opj_stream_set_user_data_length(s.get(), in.bytes.size());
  opj_stream_set_read_function(s.get(), in_read);
  opj_stream_set_skip_function(s.get(), in_skip);
  opj_stream_set_seek_function(s.get(), in_seek);
  return s;
}

J2kStream j2k_stream_writer(J2kMemoryOut& out) {
  J2kStream s(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
  if (!s) return s;
  opj_stream_set_user_data(s.get(), &out, nullptr);
  opj_stream_set_write_function(s.get(), out_write);
  opj_stream_set_skip_function(s.get(), out_skip);
  opj_stream_set_seek_function(s.get(), out_seek);
  return s;
}
