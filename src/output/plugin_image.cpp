// ELF header and program header checks of plug-in files: a truncated or foreign object
// mapped by the loader would fault inside it, out of reach of any error handling.
#include "output/plugin_image.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vdj {
namespace {

#if defined(__x86_64__)
// The plug-in's e_machine must equal this build's processor, so an object built for another
// processor is Unfit instead of being handed to the loader.
constexpr int kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr int kMachine = EM_386;
#elif defined(__arm__)
constexpr int kMachine = EM_ARM;
#elif defined(__riscv)
constexpr int kMachine = EM_RISCV;
#else
#error "unknown machine for the plug-in check"
#endif

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
using Ehdr = Elf64_Ehdr;
using Phdr = Elf64_Phdr;
// The word size follows the pointer width, so the header layouts read below and the class byte the
// file must carry always agree.
constexpr unsigned char kClass = ELFCLASS64;
#else
using Ehdr = Elf32_Ehdr;
using Phdr = Elf32_Phdr;
constexpr unsigned char kClass = ELFCLASS32;
#endif

// Closes the descriptor on every return path; a failed open leaves -1, which is not closed.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads exactly n bytes at `at`: short reads are continued and interrupted calls retried, while an
// error or end of file (pread returning 0) gives false, so a truncated file fails instead of
// leaving the buffer partly filled.
bool ReadAt(int fd, void* buf, std::size_t n, off_t at) {
  auto* p = static_cast<char*>(buf);
  while (n > 0) {
    const ssize_t r = ::pread(fd, p, n, at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
    at += r;
  }
  return true;
}

PluginImage Unfit(std::string* why, const std::string& text) {
  if (why) *why = text;
  return PluginImage::Unfit;
}

// [offset, offset + size) lies inside a file of `fileSize` bytes, without overflow.
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
  // Comparing size with the room left avoids computing offset + size: offset 10, size 5 in a
  // 12-byte file gives 5 <= 2, false.
  return offset <= fileSize && size <= fileSize - offset;
}

}  // namespace

PluginImage CheckPluginImage(const std::filesystem::path& file, std::string* why) {
  Fd f{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) {
    if (why) *why = std::string("cannot open it: ") + std::strerror(errno);
    return PluginImage::NotElf;
  }
  struct stat st {};
  // fstat on the open descriptor checks the very file read afterwards; directories, pipes and
  // devices are turned away as NotElf.
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (why) *why = "not a regular file";
    return PluginImage::NotElf;
  }
  const auto fileSize = static_cast<std::uint64_t>(st.st_size);
  if (fileSize == 0) {
    if (why) *why = "the file is empty";
    return PluginImage::NotElf;
  }
  Ehdr eh{};
  if (fileSize < EI_NIDENT || !ReadAt(f.fd, eh.e_ident, EI_NIDENT, 0) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) {
    if (why) *why = "the file is no library (text, a picture or other data)";
    return PluginImage::NotElf;
  }
  // e_type sits at the same place in every class and is read in this machine's byte order.
  std::uint16_t type = 0;
  // Offset 16 is e_type; a big-endian object also counts as no library, since its fields would be
  // read in the wrong byte order.
  if (fileSize < 18 || !ReadAt(f.fd, &type, sizeof type, 16) || eh.e_ident[EI_DATA] != ELFDATA2LSB ||
      type != ET_DYN) {
    if (why) *why = "the file is a program or an object file, not a library";
    return PluginImage::NotElf;
  }
  // From here the file claims to be an ELF shared object, so every failure is Unfit, not NotElf;
  // the full header is read again, magic included.
  if (fileSize < sizeof(Ehdr) || !ReadAt(f.fd, &eh, sizeof eh, 0)) return Unfit(why, "the ELF header is cut off");
  if (eh.e_ident[EI_CLASS] != kClass) return Unfit(why, "an object of another word size");
  if (eh.e_ident[EI_VERSION] != EV_CURRENT || eh.e_version != EV_CURRENT) return Unfit(why, "an unknown ELF version");
  if (eh.e_machine != kMachine) return Unfit(why, "an object for another machine");
  if (eh.e_ehsize != sizeof(Ehdr)) return Unfit(why, "a damaged ELF header");
  // PN_XNUM means the real count is kept elsewhere, and zero headers leave nothing to map; both
  // are refused.
  if (eh.e_phentsize != sizeof(Phdr) || eh.e_phnum == 0 || eh.e_phnum >= PN_XNUM)
    return Unfit(why, "damaged program headers");
  const std::uint64_t phBytes = std::uint64_t{eh.e_phnum} * sizeof(Phdr);
  if (!Inside(eh.e_phoff, phBytes, fileSize)) return Unfit(why, "the program headers lie past the end of the file");
  std::vector<Phdr> ph(eh.e_phnum);
  if (!ReadAt(f.fd, ph.data(), phBytes, static_cast<off_t>(eh.e_phoff)))
    return Unfit(why, "the program headers cannot be read");
  bool loads = false, dynamic = false;
  for (const Phdr& p : ph) {
    if (p.p_type == PT_LOAD) {
      loads = true;
      if (!Inside(p.p_offset, p.p_filesz, fileSize)) return Unfit(why, "a loaded segment lies past the end of the file");
      // A segment may be larger in memory (a zero-filled tail) but never larger in the file.
      if (p.p_filesz > p.p_memsz) return Unfit(why, "a loaded segment is larger in the file than in memory");
      // An alignment of 0 or 1 sets no rule; any other must be a power of two, e.g. 0x1000 & 0xFFF
      // == 0.
      if (p.p_align > 1 && (p.p_align & (p.p_align - 1)) != 0) return Unfit(why, "a loaded segment has a damaged alignment");
      // Address and file offset must agree modulo the alignment, e.g. vaddr 0x3E10, offset 0x2E10,
      // align 0x1000; unsigned wrap-around keeps the test right when the offset exceeds the
      // address.
      if (p.p_align > 1 && (p.p_vaddr - p.p_offset) % p.p_align != 0)
        return Unfit(why, "a loaded segment is not aligned with its place in the file");
    } else if (p.p_type == PT_DYNAMIC) {
      dynamic = true;
      if (!Inside(p.p_offset, p.p_filesz, fileSize)) return Unfit(why, "the dynamic section lies past the end of the file");
    }
  }
  // Only a file with at least one loaded segment and a dynamic section passes as SharedObject.
  if (!loads) return Unfit(why, "nothing to load");
  if (!dynamic) return Unfit(why, "no dynamic section");
  return PluginImage::SharedObject;
}

}  // namespace vdj
