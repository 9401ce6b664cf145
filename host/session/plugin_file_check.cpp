/*
 * Reads a module file's headers as plain data and throws if they point past the file's end or
 * contradict themselves. The first four bytes choose between an ELF walk and a PE walk, and a file
 * of another kind passes without a verdict. Both walks go outward from the fixed header: each
 * header is read through ModuleFile, which checks the range first, and decoded through Fields,
 * which gives the place of the next one. ModuleFile measures the file once, when it is opened, and
 * the later range checks compare against that size.
 */
#include "session/plugin_file_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The file's bytes, read where the headers point, with every range checked
// against the file's size before it is read.
class ModuleFile {
  public:
    // The error_code overloads report failure by value, so a missing path becomes the message
    // below instead of a filesystem_error that would name path rather than shownAs.
    ModuleFile(const std::string& path, const std::string& shownAs) : shownAs_(shownAs) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            throw std::runtime_error("plug-in file '" + shownAs +
                                     "' does not exist or is not a file");
        }
        in_.open(path, std::ios::binary);
        size_ = std::filesystem::file_size(path, error);
        if (!in_ || error) {
            throw std::runtime_error("plug-in file '" + shownAs +
                                     "' cannot be read: " + std::strerror(errno));
        }
    }

    std::uint64_t size() const { return size_; }

    // Whether count bytes from offset lie within the file.
    bool holds(std::uint64_t offset, std::uint64_t count) const {
        // Compares without adding, as offset + count may wrap: offset 2^64 - 1 with count 2 would
        // sum to 1 and seem to fit. With size 100, offset 90 and count 20, 20 <= 10 fails. An
        // empty range at the very end of the file is accepted.
        return offset <= size_ && count <= size_ - offset;
    }

    // Throws unless they do, naming what ("its segment 3").
    void require(std::uint64_t offset, std::uint64_t count, const std::string& what) const {
        if (!holds(offset, count)) {
            // May wrap, which unsigned arithmetic allows; a sum below offset shows that it did,
            // and the message then says so instead of giving a misleading small number.
            const std::uint64_t end = offset + count;
            throw std::runtime_error(
                "plug-in file '" + shownAs_ + "' is cut short or damaged: the end of " + what +
                " (byte " + (end < offset ? "2^64 or beyond" : std::to_string(end)) +
                ") lies past the end of the file (byte " + std::to_string(size_) + ")");
        }
    }

    Bytes read(std::uint64_t offset, std::uint64_t count, const std::string& what) {
        // Must come before the buffer is made: count comes from the file's headers, and this
        // bounds the allocation by the file's real size.
        require(offset, count, what);
        Bytes bytes(count);
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
        // The range was within the size measured at opening, so this catches a device error or a
        // file that has shrunk since.
        if (!in_) {
            throw std::runtime_error("plug-in file '" + shownAs_ + "' cannot be read");
        }
        return bytes;
    }

    [[noreturn]] void damaged(const std::string& what) const {
        throw std::runtime_error("plug-in file '" + shownAs_ + "' is damaged: " + what);
    }

  private:
    std::string shownAs_;
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

// Unsigned fields of a header, in the file's byte order.
class Fields {
  public:
    // Keeps a reference, so the bytes must outlive the Fields; the callers hold them in a named
    // local beside it.
    Fields(const Bytes& bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    std::uint64_t at(std::size_t offset, int size) const {
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) {
            // Takes the most significant byte first in either order. For the little-endian bytes
            // 34 12 and size 2, i = 0 picks offset + 1, so value goes 0x12, then 0x1234. The
            // checked at() throws std::out_of_range if a field lies outside the bytes read.
            const std::uint64_t byte = bytes_.at(offset + (bigEndian_ ? i : size - 1 - i));
            value = value << 8 | byte;
        }
        return value;
    }

  private:
    const Bytes& bytes_;
    bool bigEndian_;
};

// --- ELF -------------------------------------------------------------------

void checkElf(ModuleFile& file) {
    const Bytes ident = file.read(0, 16, "its ELF identification");
    const int elfClass = ident[4], data = ident[5];
    if (elfClass != 1 && elfClass != 2) {
        file.damaged("its ELF class " + std::to_string(elfClass) + " is neither 32 nor 64 bits");
    }
    if (data != 1 && data != 2) {
        file.damaged("its ELF byte order " + std::to_string(data) + " is unknown");
    }
    // The class fixes the width of addresses and offsets, and with it the place of nearly every
    // later field; each "wide ? a : b" below picks the 64-bit or the 32-bit layout.
    const bool wide = elfClass == 2;
    const std::uint64_t headerSize = wide ? 64 : 52;
    const int word = wide ? 8 : 4;  // an address or an offset
    const Bytes headerBytes = file.read(0, headerSize, "its ELF header");
    const Fields header(headerBytes, data == 2);
    const std::uint64_t phoff = header.at(wide ? 32 : 28, word);
    const std::uint64_t shoff = header.at(wide ? 40 : 32, word);
    const std::size_t at = wide ? 52 : 40;  // e_ehsize and what follows it
    const std::uint64_t ehsize = header.at(at, 2), phentsize = header.at(at + 2, 2),
                        phnum = header.at(at + 4, 2), shentsize = header.at(at + 6, 2),
                        shnum = header.at(at + 8, 2);
    const std::uint64_t programHeaderSize = wide ? 56 : 32, sectionHeaderSize = wide ? 64 : 40;
    if (ehsize != headerSize) {
        file.damaged("its ELF header says it is " + std::to_string(ehsize) + " bytes long, not " +
                     std::to_string(headerSize));
    }
    if (phnum == 0) {
        file.damaged("it has no program headers, so nothing to load");
    }
    // The loop below steps by phentsize but reads fields at the standard places, so the two must
    // agree or it would read across entries.
    if (phentsize != programHeaderSize) {
        file.damaged("its program headers are " + std::to_string(phentsize) + " bytes each, not " +
                     std::to_string(programHeaderSize));
    }
    const Bytes programBytes = file.read(phoff, phnum * phentsize, "its program headers");
    const Fields program(programBytes, data == 2);
    bool loads = false;
    for (std::uint64_t i = 0; i < phnum; ++i) {
        const std::size_t base = i * phentsize;
        const std::uint64_t type = program.at(base, 4);
        // The 64-bit entry has its flags right after the type, which puts the offset at 8; the
        // 32-bit entry has the offset there, at 4.
        const std::uint64_t offset = program.at(base + (wide ? 8 : 4), word);
        const std::uint64_t fileSize = program.at(base + (wide ? 32 : 16), word);
        const std::uint64_t memorySize = program.at(base + (wide ? 40 : 20), word);
        const std::string what = "its segment " + std::to_string(i);
        // Applies to segments of every type, not just the loadable ones. One with no bytes in the
        // file passes as long as its offset is not past the end.
        file.require(offset, fileSize, what);
        if (type == 1) {  // PT_LOAD
            loads = true;
            // Memory may exceed the file's bytes, the rest being zero-filled (.bss), but the
            // reverse has no meaning.
            if (fileSize > memorySize) {
                file.damaged(what + " holds more bytes in the file than in memory");
            }
        }
    }
    if (!loads) {
        file.damaged("it has no loadable segment");
    }
    if (shoff == 0) {
        return;  // no section headers: they are not needed to load
    }
    if (shentsize != sectionHeaderSize) {
        file.damaged("its section headers are " + std::to_string(shentsize) + " bytes each, not " +
                     std::to_string(sectionHeaderSize));
    }
    // With more than 0xff00 sections the count is in the first header.
    const Bytes sectionBytes =
        file.read(shoff, std::max<std::uint64_t>(shnum, 1) * shentsize, "its section headers");
    const Fields section(sectionBytes, data == 2);
    // Starts at 1 because entry 0 is reserved and describes no section; its size field may hold
    // the section count instead.
    for (std::uint64_t i = 1; i < shnum; ++i) {
        const std::size_t base = i * shentsize;
        const std::uint64_t type = section.at(base + 4, 4);
        if (type == 8) {  // SHT_NOBITS: no bytes in the file
            continue;
        }
        file.require(section.at(base + (wide ? 24 : 16), word),
                     section.at(base + (wide ? 32 : 20), word), "its section " + std::to_string(i));
    }
}

// --- PE --------------------------------------------------------------------

// A section's name as the table holds it, eight bytes at most.
std::string sectionName(const Bytes& table, std::size_t base) {
    std::string name;
    for (std::size_t i = 0; i < 8 && table[base + i] != 0; ++i) {
        const char c = static_cast<char>(table[base + i]);
        // Keeps the error message to printable ASCII, since a damaged table can hold anything: a
        // space, a control character or a byte from 0x7f up shows as '?'.
        name += c > ' ' && c < 0x7f ? c : '?';
    }
    return name;
}

void checkPe(ModuleFile& file) {
    const Bytes dosBytes = file.read(0, 64, "its DOS header");
    const Fields dos(dosBytes, false);
    // The DOS header's last field, the file offset of the PE header. It has 32 bits, so the 64-bit
    // sums made from it below cannot wrap.
    const std::uint64_t pe = dos.at(0x3c, 4);
    const Bytes peBytes = file.read(pe, 24, "its PE header");
    const Fields header(peBytes, false);
    if (header.at(0, 4) != 0x00004550) {  // "PE\0\0"
        file.damaged("its DOS header points to no PE header");
    }
    const std::uint64_t sections = header.at(6, 2), symbolTable = header.at(12, 4),
                        symbols = header.at(16, 4), optionalSize = header.at(20, 2);
    const Bytes optionalBytes = file.read(pe + 24, optionalSize, "its optional header");
    const Fields optional(optionalBytes, false);
    // The last field read from this header is the four bytes at 60, so 64 bytes are the least that
    // will do.
    if (optionalSize < 64) {
        file.damaged("its optional header is " + std::to_string(optionalSize) +
                     " bytes long, too short for a DLL's");
    }
    const std::uint64_t magic = optional.at(0, 2);
    if (magic != 0x10b && magic != 0x20b) {
        file.damaged("its optional header is neither PE32 nor PE32+");
    }
    // The size of all headers together, at offset 60 in PE32 and PE32+ alike: the wider image base
    // of PE32+ takes the place of a field it drops.
    file.require(0, optional.at(60, 4), "its headers");
    const std::uint64_t tableAt = pe + 24 + optionalSize;
    const Bytes table = file.read(tableAt, sections * 40, "its section table");
    const Fields section(table, false);
    for (std::uint64_t i = 0; i < sections; ++i) {
        const std::size_t base = i * 40;
        const std::uint64_t rawSize = section.at(base + 16, 4), rawAt = section.at(base + 20, 4);
        // A section with no raw bytes, such as uninitialised data, takes nothing from the file, so
        // its file offset is not looked at.
        if (rawSize > 0) {
            file.require(
                rawAt, rawSize,
                "its section " + std::to_string(i + 1) + " '" + sectionName(table, base) + "'");
        }
    }
    if (symbolTable != 0) {
        // The symbols, then the string table, which starts with its own size.
        const std::uint64_t strings = symbolTable + symbols * 18;
        // A symbol record takes 18 bytes, so a table at 1000 with 10 symbols puts the strings at
        // 1180. Finding four bytes there also proves that the symbols before them are within the
        // file.
        const Bytes sizeBytes = file.read(strings, 4, "its COFF symbol table");
        file.require(strings, Fields(sizeBytes, false).at(0, 4), "its COFF string table");
    }
}

}  // namespace

void checkPluginFile(const std::string& path, const std::string& shownAs) {
    ModuleFile file(path, shownAs);
    // Without this, the read below would report a file of under four bytes as cut short, before
    // its kind is known.
    if (!file.holds(0, 4)) {
        return;  // the loader says what is wrong with a file that short
    }
    const Bytes magic = file.read(0, 4, "its first bytes");
    if (magic == Bytes{0x7f, 'E', 'L', 'F'}) {
        checkElf(file);
    } else if (magic[0] == 'M' && magic[1] == 'Z') {
        checkPe(file);
    }
}
