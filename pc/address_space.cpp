/*
 * Turns segment:offset pairs into host pointers into one static array.
 */
#include "pc/address_space.h"

namespace {

alignas(4096) uint8_t memory[PcMemorySize];

}  // namespace

uint8_t* PcPointer(uint16_t segment, uint16_t offset) {
  return memory + static_cast<uint32_t>(segment) * 16 + offset;
}
