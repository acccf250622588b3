/*
 * Holds reports that a channel still owes in a folder named after the log, so they can be
 * delivered later. Each entry is a stem made of the current time and the bug identifier, with a
 * text file, an archive for each owed channel and a facts file. The text file makes the entry
 * exist. A caller takes an entry with NewEntry, which marks it in flight so Entries and Bound pass
 * over it, then writes with Describe and Owe and ends with Release. Taken removes what a channel
 * delivered. Whole-file writes go to a .tmp file that is then moved into place.
 */
#include "crash/capture/delivery/Outbox.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>

#include "crash/config/DuplicateErrors.h"
#include "crash/config/FileAccess.h"
#include "crash/config/LogFile.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/delivery/ZipReader.h"
#include "crash/delivery/ZipWriter.h"

namespace faultra {
namespace {

// Bound keeps at most this many waiting entries, dropping the oldest first.
constexpr size_t kMostEntries = 10;
constexpr char kTemporary[] = ".tmp";
constexpr char kThreeLineBreaks[] = "\r\n\r\n\r\n";
constexpr TOwedChannel kChannels[] = {TOwedChannel::Mail, TOwedChannel::Web};

// The byte limit Bound applies: 50 MiB unless SetOutboxCapBytes changes it. It is atomic so any
// thread can set or read it.
std::atomic<uint64_t> capBytes{50ull * 1024 * 1024};

// Entries of reports being delivered right now.
std::mutex inFlightLock;
// Stems between NewEntry and Release, read and changed only under inFlightLock.
std::set<std::string> inFlight;

bool IsInFlight(const std::string& stem) {
    std::lock_guard<std::mutex> hold(inFlightLock);
    return inFlight.count(stem) != 0;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string WithoutExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("\\/");
    // A dot before the last separator belongs to a folder name, so "C:\a.b\log" comes back whole.
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
}

// Without a separator, npos + 1 wraps to 0 and the whole string is answered.
std::string FileNamePart(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

// Replaces `path` only once the whole new content is on disk.
bool Commit(const std::string& temporary, const std::string& path) {
    // MOVEFILE_WRITE_THROUGH returns only once the move is on disk. When the move fails the
    // temporary stays, and a later Entries call deletes it.
    return MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + kTemporary;
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << bytes;
        // A failed flush returns before the move, so the earlier content at `path` is kept.
        if (!file.flush()) return false;
    }
    return Commit(temporary, path);
}

bool CopyWhole(const std::string& from, const std::string& path) {
    const std::string temporary = path + kTemporary;
    // No archive (nothing to attach) is kept as an empty file.
    if (from.empty() || !Exists(from)) return WriteWhole(path, {});
    // FALSE lets CopyFileA overwrite a temporary that an interrupted run left behind.
    return CopyFileA(from.c_str(), temporary.c_str(), FALSE) && Commit(temporary, path);
}

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

uint64_t SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A missing file counts as zero bytes in Bound's totals.
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// A name that sorts after every earlier one: the time in 100 ns steps.
std::string NewStem(const std::string& folder, const std::string& bugIdentifier) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Sixteen hex digits keep every name the same length, so text order matches time order. A
    // taken name moves on to the next stamp.
    uint64_t stamp = static_cast<uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
    for (;; ++stamp) {
        char name[17];
        std::snprintf(name, sizeof name, "%016llX", static_cast<unsigned long long>(stamp));
        const std::string stem = folder + name + "-" + bugIdentifier;
        if (!Exists(stem + ".txt")) return stem;
    }
}

void DeleteEntry(const TOutboxEntry& entry) {
    // Deletes every part of the entry whether or not it exists; failed deletes are ignored.
    for (const TOwedChannel channel : kChannels) DeleteFileA(entry.ArchivePath(channel).c_str());
    DeleteFileA(entry.TextPath().c_str());
    DeleteFileA(entry.FactsPath().c_str());
}

// The facts as fields closed by NUL, which none of them holds: the class,
// the message, the steps, then each custom web field.
std::string FactsBytes(const TReportFacts& facts) {
    std::string bytes;
    for (const std::string* field : {&facts.exceptionClass, &facts.exceptionMessage, &facts.reproduceSteps})
        bytes += *field + '\0';
    for (const std::string& field : facts.customWebFields) bytes += field + '\0';
    return bytes;
}

TReportFacts ReadFacts(const std::string& path) {
    const std::string bytes = ReadWhole(path);
    std::vector<std::string> fields;
    // Only fields closed by a NUL are read; bytes after the last NUL are ignored.
    for (size_t at = 0, end; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1)
        fields.push_back(bytes.substr(at, end - at));
    TReportFacts facts;
    // A file with fewer than three fields, missing or cut short, gives default facts rather than a
    // partial set.
    if (fields.size() < 3) return facts;
    facts.exceptionClass = fields[0];
    facts.exceptionMessage = fields[1];
    facts.reproduceSteps = fields[2];
    facts.customWebFields.assign(fields.begin() + 3, fields.end());
    return facts;
}

void DeleteFolder(const std::string& folder) {
    for (const std::string& name : SortedFileNames(folder, "*")) DeleteFileA((folder + name).c_str());
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

void SetOutboxCapBytes(uint64_t bytes) { capBytes = bytes; }
uint64_t OutboxCapBytes() { return capBytes; }

TOutbox::TOutbox(const TFaultraModuleOptionsEx& options)
    : options_(options), folder_(WithoutExtension(options.LogFileName("")) + ".outbox\\") {}

void TOutbox::Note(const std::string& line) const {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    // One stamped line per event. Entries does not take this file for part of an entry, since it
    // ends in .log.
    std::ofstream log(folder_ + "Outbox.log", std::ios::binary | std::ios::app);
    log << stamp << line << "\r\n";
}

TOutboxEntry TOutbox::NewEntry(const std::string& bugIdentifier) {
    // The call fails when the folder already exists, and that failure is ignored.
    CreateDirectoryA(folder_.c_str(), nullptr);
    TOutboxEntry entry{NewStem(folder_, bugIdentifier), bugIdentifier};
    // Marked in flight under the lock, so a concurrent Entries or Bound cannot drop the
    // half-written entry.
    std::lock_guard<std::mutex> hold(inFlightLock);
    inFlight.insert(entry.stem);
    return entry;
}

void TOutbox::Owe(TOutboxEntry& entry, TOwedChannel channel, const std::string& archive,
                  const std::string& textToSend) {
    // The archive first: the text makes the entry, and an archive without
    // its text is a leftover.
    if (!CopyWhole(archive, entry.ArchivePath(channel))) return;
    entry.owes[static_cast<int>(channel)] = true;
    // The text is written only by the first Owe of an entry; a later Owe finds it. When the text
    // cannot be written, the whole entry is deleted, including other channels' archives.
    if (!Exists(entry.TextPath()) && !WriteWhole(entry.TextPath(), textToSend)) DeleteEntry(entry);
}

void TOutbox::Describe(TOutboxEntry& entry, const TReportFacts& facts) {
    // Before the text, which makes the entry: a report never waits without them.
    if (WriteWhole(entry.FactsPath(), FactsBytes(facts))) entry.facts = facts;
}

void TOutbox::Release(const TOutboxEntry& entry) {
    {
        std::lock_guard<std::mutex> hold(inFlightLock);
        inFlight.erase(entry.stem);
    }
    // A text still present means the entry is waiting. Bound then trims the folder, now counting
    // this entry too.
    if (Exists(entry.TextPath())) Note("kept " + FileNamePart(entry.stem));
    Bound();
}

std::vector<TOutboxEntry> TOutbox::Entries() const {
    std::vector<TOutboxEntry> entries;
    const std::vector<std::string> names = SortedFileNames(folder_, "*");
    for (const std::string& name : names) {
        const std::string path = folder_ + name;
        // Temporaries left by interrupted writes are removed on every listing.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, kTemporary) == 0) {
            DeleteFileA(path.c_str());
            continue;
        }
        const std::string stem = WithoutExtension(path);
        const std::string extension = path.substr(stem.size());
        // In-flight stems are neither listed nor cleaned up.
        if (IsInFlight(stem)) continue;
        if (extension == ".txt") {
            // The name is 16 digits, a dash, the identifier and the text extension: a 25-character
            // name "<16 digits>-A1B2.txt" gives substr(17, 4), "A1B2".
            TOutboxEntry entry{stem, name.substr(17, name.size() - 17 - 4)};
            for (const TOwedChannel channel : kChannels)
                entry.owes[static_cast<int>(channel)] = Exists(entry.ArchivePath(channel));
            // A text with no archive left owes nothing and is deleted along with its facts.
            if (entry.owes[0] || entry.owes[1]) {
                entry.facts = ReadFacts(entry.FactsPath());
                entries.push_back(std::move(entry));
            } else {
                DeleteEntry(entry);
            }
        } else if ((extension == ".mail" || extension == ".web" || extension == ".facts") && !Exists(stem + ".txt")) {
            DeleteFileA(path.c_str());
        }
    }
    return entries;
}

void TOutbox::Taken(const TOutboxEntry& entry, TOwedChannel channel) {
    DeleteFileA(entry.ArchivePath(channel).c_str());
    // With two channels, the other one is the only one left.
    const TOwedChannel other = channel == TOwedChannel::Mail ? TOwedChannel::Web : TOwedChannel::Mail;
    if (!Exists(entry.ArchivePath(other))) {
        DeleteFileA(entry.TextPath().c_str());
        DeleteFileA(entry.FactsPath().c_str());
        // An entry still in flight gets no "sent" note here.
        if (!IsInFlight(entry.stem)) Note("sent " + FileNamePart(entry.stem));
    }
}

void TOutbox::Drop(const TOutboxEntry& entry, const std::string& why) const {
    DeleteEntry(entry);
    Note("dropped " + FileNamePart(entry.stem) + " (" + why + ")");
}

void TOutbox::Bound() {
    std::vector<TOutboxEntry> entries = Entries();
    auto sizeOf = [](const TOutboxEntry& entry) {
        return SizeOf(entry.TextPath()) + SizeOf(entry.ArchivePath(TOwedChannel::Mail)) +
               SizeOf(entry.ArchivePath(TOwedChannel::Web));
    };
    uint64_t total = 0;
    for (const TOutboxEntry& entry : entries) total += sizeOf(entry);
    size_t first = 0;
    // First pass drops the oldest until at most ten are left: with 13 entries, indices 0 to 2 go.
    for (; first < entries.size() && entries.size() - first > kMostEntries; ++first) {
        total -= sizeOf(entries[first]);
        Drop(entries[first], "more than 10 reports");
    }
    // The newest stays even when it alone is larger than the cap.
    for (; first + 1 < entries.size() && total > capBytes; ++first) {
        // With a 50 MiB cap and entries of 30, 30 and 10 MiB, only the first is dropped (70 down
        // to 40). Facts files are not counted.
        total -= sizeOf(entries[first]);
        Drop(entries[first], "over the size limit");
    }
}

bool TOutbox::CountRecurrence(const std::string& bugIdentifier) {
    // Uses the first waiting entry with this identifier. It counts the recurrence into a copy of
    // its text, then writes the counted text into the log copy inside each owed archive and into
    // the text file. Answers false when there is no such entry or the count throws.
    for (const TOutboxEntry& entry : Entries()) {
        if (entry.bugIdentifier != bugIdentifier) continue;
        std::string text;
        try {
            const std::string counted = entry.TextPath() + ".count.tmp";
            // The count works on a copy, so a failure leaves the waiting text untouched.
            if (!CopyFileA(entry.TextPath().c_str(), counted.c_str(), FALSE)) return false;
            {
                // Not `mustExist`: that opens the file for reading only, and
                // the count's flush would throw.
                TLogFile log(counted, false);
                IsDuplicateError(log, bugIdentifier, true, options_);
            }
            text = ReadWhole(counted);
            DeleteFileA(counted.c_str());
        } catch (...) {
            return false;
        }
        // The log copy in each archive is the text to send, closed by three
        // line breaks; the archive is packed again around the counted one.
        const std::string logCopyName = FileNamePart(options_.LogFileName(""));
        for (const TOwedChannel channel : kChannels) {
            const std::string archive = entry.ArchivePath(channel);
            // An empty archive means nothing was attached, so there is nothing to repack.
            if (!entry.owes[static_cast<int>(channel)] || SizeOf(archive) == 0) continue;
            const std::string unpacked = entry.stem + ".unpacked\\";
            CreateDirectoryA(unpacked.c_str(), nullptr);
            const std::vector<std::string> names = ExtractArchive(archive, options_.ZipArchivePassword(), unpacked);
            // When extraction answers no names, the archive is left as it was.
            if (!names.empty()) {
                if (std::find(names.begin(), names.end(), logCopyName) != names.end()) {
                    const bool closed = text.size() >= 6 && text.compare(text.size() - 6, 6, kThreeLineBreaks) == 0;
                    std::ofstream(unpacked + logCopyName, std::ios::binary | std::ios::trunc)
                        << (closed ? text : text + kThreeLineBreaks);
                }
                const std::string temporary = archive + kTemporary;
                {
                    TZipWriter packed(temporary, options_.ZipArchivePassword());
                    for (const std::string& name : names) packed.AddFile(unpacked + name, name);
                }
                // The repacked archive replaces the old one only once it is complete.
                Commit(temporary, archive);
            }
            // The unpacked folder is removed after each channel, whether or not it was repacked.
            DeleteFolder(unpacked);
        }
        // The text file is rewritten last, after every archive.
        WriteWhole(entry.TextPath(), text);
        Note("counted again " + FileNamePart(entry.stem));
        return true;
    }
    return false;
}

}  // namespace faultra
