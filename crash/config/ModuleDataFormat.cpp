/*
 * Reads and writes module data: a magic, a version, an eight-byte build stamp and, depending on
 * the version, an options part, a four-byte password check and debug data, some parts
 * zlib-compressed. ReadResourceBlock and ReadAppendedBlock fill a ModuleDataTarget,
 * FindRoutineEntry scans only the routine table, and WriteResourceBlock writes a resource in the
 * layout of CurrentDataVersion. Options are parsed by TFaultraModuleOptions after the program-wide
 * options stream version is set to the data's version, state shared by every read. Data that
 * cannot be used raises EReadError.
 */
#include "crash/config/ModuleDataFormat.h"

#include <zlib.h>

#include <cstring>

#include "crash/config/NameCipher.h"

namespace faultra {
namespace {

// One id byte, then a four-byte start and a four-byte length.
constexpr size_t RoutineEntrySize = 9;

// The program-wide stream version holds the data's own for as long as its
// options are read.
void LoadOptions(TFaultraModuleOptions& options, ByteReader& stream, int version) {
    SetOptionsStreamVersion(version);
    options.LoadFromStream(stream);
}

int ReadVersionAndStamp(ByteReader& data, ModuleDataTarget& target) {
    const int version = NormalizedDataVersion(data.U16());
    // Newer data is refused and older data is accepted; the normalized version is what the layout
    // checks below test.
    if (version > CurrentDataVersion) throw EReadError("Module data is newer than this runtime.");
    target.DataVersion = version;
    const std::string stamp = data.Bytes(8);
    std::memcpy(target.BuildStamp.data(), stamp.data(), 8);
    return version;
}

std::string InflateRest(ByteReader& data) {
    std::string plain = Inflate(data.Current(), data.Remaining());
    if (plain.empty()) throw EReadError("Module data holds an empty compressed part.");
    return plain;
}

void ReadDebugData(ByteReader& stream, ModuleDataTarget& target) {
    const int32_t length = static_cast<int32_t>(stream.U32());
    // A negative stored length reads nothing and leaves an empty line table, which differs from
    // having none.
    target.LineTable = stream.Bytes(length > 0 ? static_cast<size_t>(length) : 0);
}

void CheckPassword(ModuleDataTarget& target, const uint8_t check[4], const PasswordQuestion& askModule,
                   const PasswordQuestion& askProcess) {
    // The module's own answer is checked first; the process question is asked only when that
    // fails, and its answer replaces the first even when it fails too.
    target.DataPassword = askModule ? askModule() : std::string();
    target.PasswordOk = PasswordAccepted(check, target.DataPassword);
    if (!target.PasswordOk && askProcess) {
        target.DataPassword = askProcess();
        target.PasswordOk = PasswordAccepted(check, target.DataPassword);
    }
}

}  // namespace

// For example, 601 becomes 6001; every other value is returned unchanged.
int NormalizedDataVersion(int stored) { return stored >= 600 && stored <= 602 ? 6000 + stored - 600 : stored; }

std::string Inflate(const uint8_t* data, size_t size) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw EReadError("zlib cannot start.");
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    std::string plain;
    int status = Z_OK;
    // Inflates in 16 KiB steps until zlib reports the stream's end or an error, collecting
    // whatever each step produced.
    while (status == Z_OK) {
        char buffer[16384];
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        plain.append(buffer, sizeof buffer - stream.avail_out);
        // Input used up while output still had room means the stream stops before its end; this is
        // turned into a data error so the loop ends.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) status = Z_DATA_ERROR;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) throw EReadError("Compressed module data is damaged.");
    return plain;
}

std::string Deflate(const std::string& data) {
    // compressBound is the largest size compress2 can produce, so the buffer is cut to the actual
    // size afterward.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw EReadError("zlib cannot compress.");
    packed.resize(size);
    return packed;
}

void ReadResourceBlock(ByteReader data, ModuleDataTarget& target, bool busy, const PasswordQuestion& askModule,
                       const PasswordQuestion& askProcess) {
    data.U32();
    const int version = ReadVersionAndStamp(data, target);
    // From version 6000, two more bytes follow the stamp, where WriteResourceBlock puts the leak
    // flags and the early leak byte.
    if (version >= 6000) data.Skip(2);
    if (version >= 500) {
        // Skips the routine table, whose byte size precedes it.
        data.Skip(data.U32());
        const uint32_t packedSize = data.U32();
        // Checked so that a stored size larger than the data cannot make Inflate read beyond it.
        if (packedSize > data.Remaining()) throw EReadError("Compressed options exceed the module data.");
        const std::string options = Inflate(data.Current(), packedSize);
        if (options.empty()) throw EReadError("Module data holds no options.");
        data.Skip(packedSize);
        ByteReader optionsStream(options);
        LoadOptions(target.Settings, optionsStream, version);
    }
    const std::string check = data.Bytes(4);
    // When busy, no password is asked; from version 500 reading then stops, since the options are
    // already read and the rest holds only debug data.
    if (!busy) CheckPassword(target, reinterpret_cast<const uint8_t*>(check.data()), askModule, askProcess);
    if (version >= 500 && busy) {
        target.LineTable.reset();
        return;
    }
    // Before version 450 the rest is stored plain; from 450 on it is one zlib stream.
    const std::string rest = version < 450 ? data.Bytes(data.Remaining()) : InflateRest(data);
    ByteReader restStream(rest);
    // Before version 500 the options sit inside that rest, ahead of the debug data.
    if (version < 500) LoadOptions(target.Settings, restStream, version);
    if (busy)
        target.LineTable.reset();
    else
        ReadDebugData(restStream, target);
}

void ReadAppendedBlock(ByteReader block, ModuleDataTarget& target, bool busy) {
    const int version = ReadVersionAndStamp(block, target);
    // An appended block holds its options uncompressed right after the stamp, followed by the
    // debug data.
    LoadOptions(target.Settings, block, version);
    if (busy)
        target.LineTable.reset();
    else
        ReadDebugData(block, target);
}

std::optional<uint32_t> FindRoutineEntry(ByteReader data, uint8_t id) {
    data.U32();
    const int version = NormalizedDataVersion(data.U16());
    if (version < 500) return std::nullopt;
    // Skips the eight-byte stamp, plus the two leak bytes from version 6000, to reach the table
    // size.
    data.Skip(version >= 6000 ? 10 : 8);
    const uint32_t tableSize = data.U32();
    // Stops before a partial entry, so a size of 20 gives two entries and ignores the last two
    // bytes.
    for (uint32_t at = 0; at + RoutineEntrySize <= tableSize; at += RoutineEntrySize) {
        const uint8_t entryId = data.U8();
        const uint32_t start = data.U32();
        data.U32();
        if (entryId == id) return start;
    }
    return std::nullopt;
}

std::string WriteResourceBlock(const ModuleDataContents& contents) {
    ByteWriter out;
    out.U32(DataMagic);
    out.U16(CurrentDataVersion);
    out.Bytes(contents.BuildStamp.data(), 8);
    out.U8(contents.LeakFlags);
    out.U8(contents.EarlyLeakByte);
    out.U32(static_cast<uint32_t>(contents.Routines.size() * RoutineEntrySize));
    for (const RoutineEntry& routine : contents.Routines) {
        out.U8(routine.id);
        out.U32(routine.start);
        out.U32(routine.length);
    }
    const std::string options = Deflate(contents.OptionsStream);
    out.U32(static_cast<uint32_t>(options.size()));
    out.Bytes(options);
    out.Bytes(contents.PasswordCheck.data(), 4);
    ByteWriter debug;
    debug.U32(static_cast<uint32_t>(contents.DebugData.size()));
    debug.Bytes(contents.DebugData);
    // The debug data's length goes inside the compressed part, where ReadDebugData expects it
    // after inflating.
    out.Bytes(Deflate(debug.Data()));
    return out.Data();
}

}  // namespace faultra
