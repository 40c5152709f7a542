// The memory packer's registry and its LZMA method, over the LZMA SDK's one-call decoder. The
// source is 5 property bytes, then the raw stream; there is no length field, so the caller's target
// length is one stopping point and the stream's end marker, if it has one, the other.
#include "runtime/packer.h"

#include <cstdlib>
#include <map>

#include <lzma/LzmaDec.h>

#include "runtime/log.h"
#include "runtime/lzma_allocator.h"
#include "runtime/memory.h"
#include "runtime/services.h"

namespace {

using Method = int (*)(const std::uint8_t*, int, std::uint8_t*, int);
std::map<std::uint32_t, Method> methods;

// The decoder's probability tables; a refusal makes LzmaDecode fail with SZ_ERROR_MEM.
void* unpack_allocate(lzma_allocator_self p, size_t size) {
  return memory_may_allocate("packer", -1, size) ? lzma_allocate(p, size) : nullptr;
}
ISzAlloc unpack_allocator = {unpack_allocate, lzma_free};

int unpack_lzma(const std::uint8_t* source, int source_length, std::uint8_t* target, int target_length) {
  if (source_length < LZMA_PROPS_SIZE || target_length < 0) return -1;
  SizeT produced = static_cast<SizeT>(target_length);
  SizeT consumed = static_cast<SizeT>(source_length - LZMA_PROPS_SIZE);
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
  // FINISH_ANY: a full target ends the decoding without asking for an end marker.
  const SRes result = LzmaDecode(target, &produced, source + LZMA_PROPS_SIZE, &consumed, source, LZMA_PROPS_SIZE,
                                 LZMA_FINISH_ANY, &status, &unpack_allocator);
  if (result != SZ_OK) return -1;  // bad properties, invalid data, or the stream ran out
  if (status == LZMA_STATUS_FINISHED_WITH_MARK || produced == static_cast<SizeT>(target_length)) {
    return static_cast<int>(produced);
  }
  return -1;
}

}  // namespace

void packer_init() { methods.clear(); }

void packer_register_lzma() { methods[packer_lzma] = unpack_lzma; }

void packer_release() {
  methods.clear();
  service_released("packer");
}

int unpack_memory(const std::uint8_t* source, int source_length, std::uint8_t* target, int target_length,
                  std::uint32_t method) {
  auto it = methods.find(method);
  const bool usable = it != methods.end() && source != nullptr && (target != nullptr || target_length <= 0);
  const int produced = usable ? it->second(source, source_length, target, target_length) : -1;
  if (produced < 0) log_failure("packer: the packed data would not unpack");
  return produced;
}
