/*
 * Compares an open file with what this program itself was built for and returns the first mismatch
 * as a short Spanish phrase, or an empty string. ModuleFileProblem checks the kind of file first,
 * then the ELF header, then the program headers and the stretches of file they name. Each stage
 * leans on the one before: the table is read in this build's own structure layout, which is sound
 * only once the header has matched. Reads go by absolute offset, so the descriptor's position is
 * left alone.
 */
#include "pc/backends/window/module_file.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

#if UINTPTR_MAX == UINT64_MAX
using ElfHeader = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
constexpr unsigned char OwnClass = ELFCLASS64;
#else
using ElfHeader = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
constexpr unsigned char OwnClass = ELFCLASS32;
#endif

constexpr unsigned char OwnByteOrder =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

#if defined(__x86_64__)
constexpr uint16_t OwnMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t OwnMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t OwnMachine = EM_386;
#elif defined(__arm__)
constexpr uint16_t OwnMachine = EM_ARM;
#elif defined(__riscv)
constexpr uint16_t OwnMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr uint16_t OwnMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr uint16_t OwnMachine = EM_S390;
#else
#error "the processor's ELF machine number is not known here"
#endif

// Reads `size` bytes at `offset`; false when the file holds fewer.
bool ReadAt(int fd, void* into, size_t size, uint64_t offset) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    // pread may return less than asked for, so the loop goes on from where it stopped; end of file
    // (0) and an error (-1) both end it as a failure.
    const ssize_t got = pread(fd, bytes, size, static_cast<off_t>(offset));
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

std::string HeaderProblem(const ElfHeader& header) {
  const unsigned char* ident = header.e_ident;
  if (ident[EI_MAG0] != ELFMAG0 || ident[EI_MAG1] != ELFMAG1 || ident[EI_MAG2] != ELFMAG2 ||
      ident[EI_MAG3] != ELFMAG3) {
    return "no es un objeto compartido ELF";
  }
  // Class and byte order come before the wider fields: with either one different, e_phentsize
  // would be read from the wrong place or with its bytes swapped.
  if (ident[EI_CLASS] != OwnClass) {
    return OwnClass == ELFCLASS64 ? "es de 32 bits, no de 64" : "es de 64 bits, no de 32";
  }
  if (ident[EI_DATA] != OwnByteOrder) return "tiene otro orden de bytes que esta m\u00e1quina";
  if (header.e_machine != OwnMachine) {
    return "es para otro procesador (m\u00e1quina ELF " + std::to_string(header.e_machine) +
           ", esta es " + std::to_string(OwnMachine) + ")";
  }
  if (header.e_type != ET_DYN) return "no es un objeto compartido (ELF de otro tipo)";
  // The table is read straight into an array of ProgramHeader, so its entries must have exactly
  // that size.
  if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0) {
    return "sus cabeceras de programa no son v\u00e1lidas";
  }
  return {};
}

// The segments the loader maps must lie inside the file: past its end, their pages fault.
std::string SegmentsProblem(int fd, const ElfHeader& header, uint64_t fileSize) {
  std::vector<ProgramHeader> segments(header.e_phnum);
  const uint64_t tableSize = uint64_t{header.e_phnum} * sizeof(ProgramHeader);
  // Subtracting only after the offset is known to fit keeps the unsigned arithmetic from wrapping.
  // In a 1000-byte file with the table at 900, two 56-byte entries need 112 bytes and only 100
  // remain.
  if (header.e_phoff > fileSize || tableSize > fileSize - header.e_phoff ||
      !ReadAt(fd, segments.data(), tableSize, header.e_phoff)) {
    return "est\u00e1 cortado (le faltan sus cabeceras de programa)";
  }
  for (const ProgramHeader& segment : segments) {
    if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
    // p_filesz is measured, not p_memsz, which may rightly be larger for zero-filled data. With
    // 5000 bytes, a segment of 1000 at 4096 exceeds the 904 left, and the message gives 5096.
    if (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset) {
      return "est\u00e1 cortado (tiene " + std::to_string(fileSize) +
             " bytes; sus segmentos llegan a " +
             std::to_string(segment.p_offset + segment.p_filesz) + ")";
    }
  }
  return {};
}

}  // namespace

std::string ModuleFileProblem(int fd) {
  struct stat status = {};
  if (fstat(fd, &status) != 0) return "no se puede examinar";
  if (S_ISDIR(status.st_mode)) return "es un directorio";
  if (!S_ISREG(status.st_mode)) return "no es un archivo regular";
  ElfHeader header = {};
  if (!ReadAt(fd, &header, sizeof header, 0)) {
    // Too short for a whole header: the magic alone is read again, so that a 20-byte piece of a
    // module is reported as cut and a short text file as not ELF.
    const bool elf = status.st_size >= SELFMAG && ReadAt(fd, header.e_ident, SELFMAG, 0) &&
                     std::string_view(reinterpret_cast<char*>(header.e_ident), SELFMAG) == ELFMAG;
    return elf ? "est\u00e1 cortado (le falta su cabecera ELF)" : "no es un objeto compartido ELF";
  }
  if (std::string problem = HeaderProblem(header); !problem.empty()) return problem;
  return SegmentsProblem(fd, header, static_cast<uint64_t>(status.st_size));
}
